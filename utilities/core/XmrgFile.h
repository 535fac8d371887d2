// XMRG radar precipitation files: big-endian records, each framed by its byte count before and
// after. Record 1 places the grid on HRAP, an optional record 2 describes the product, further
// header records are skipped, and one record per grid row holds a 16-bit value per column
// (hundredths of a millimetre).
//
// The reader is driven step by step so that the scan time can be settled between the header and
// the rows. Every failed step has printed its message; a file is never read out of its frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace xolutil {

struct XmrgGridHeader {
    std::int32_t originI = 0;  // HRAP column of the first cell
    std::int32_t originJ = 0;  // HRAP row of the first cell
    std::int32_t columns = 0;
    std::int32_t rows = 0;
};

// The product description of record 2; fields the record does not hold keep these defaults.
struct XmrgProductInfo {
    char userId[11] = "NULL";
    char saveDateTime[21] = "NULL";
    char processName[9] = "NULL";
    char validDateTime[21] = "NULL";
    std::int32_t maxValue = -1;
    float buildNumber = -1.0f;
};

class XmrgReader {
public:
    XmrgReader() = default;
    ~XmrgReader() { close(); }
    XmrgReader(const XmrgReader&) = delete;
    XmrgReader& operator=(const XmrgReader&) = delete;

    // Opens the file; false with the system's report on the error stream.
    bool open(const char* fileName);
    // Record 1. False for a record of another length, differing length words, a negative count
    // or a grid of more than the largest Java array's values.
    bool readGridHeader(XmrgGridHeader& header);
    // Record 2 when it is not the first data row: a product description of 38 or 66 bytes, or
    // a longer one whose first 66 bytes are read. False for other lengths or differing words.
    bool readProductInfo(XmrgProductInfo& info);
    // Further header records up to the first data row.
    bool skipHeaderRecords();
    // After the header records: true when what is left of the file can hold the rows the grid
    // header declares, so that a grid is sized and allocated only for a file that holds it.
    bool rowsFit();
    // The rows into values[0, columns x rows), each value / 100. False when the file ends
    // before the last row is complete (rowsFit) or a row's opening word is not twice the
    // columns; a closing word that alone differs is reported and the row's values stand.
    bool readRows(float* values);
    void close();

    // An open file for the header's date/time field reader.
    std::FILE* file() const { return file_; }

private:
    bool readBytes(void* p, std::size_t n);
    bool readWord(std::int32_t& w);
    bool skip(std::int32_t n);
    bool endOfFile();
    bool inconsistent(std::int32_t start, std::int32_t end);

    static constexpr std::size_t kBlockBytes = 1 << 18;
    std::FILE* file_ = nullptr;
    long long size_ = 0;  // the file's length in bytes
    std::int32_t columns_ = 0;
    std::int32_t rows_ = 0;
    std::int32_t length_ = 0;  // opening word of the record at hand
    int record_ = 1;
};

// Scan time parts of an XMRG file name: xmrgMMDDYYYYHHz (tested first) or xmrgMMDDYYHHz at the
// first place that holds either. False when the name holds neither.
struct ScanTimeParts {
    std::string year;
    std::string month;
    std::string day;
    std::string hour;
    std::string minute;
};
bool xmrgNameTime(std::string_view name, ScanTimeParts& parts);

// The parts of a date/time field YYYY-MM-DD HH:MM (20 characters, separators not tested).
ScanTimeParts dateFieldTime(const char* field);

// The date text (day, month name, year: "14jul2003") and the time text (hour, "00").
void scanTimeTexts(const std::string& year, const std::string& month, const std::string& day,
                   const std::string& hour, std::string& date, std::string& time);

// The value with its bytes in reverse order (a short result sign-extended).
int byteSwap(short v);
int byteSwap(int v);
float byteSwap(float v);

}  // namespace xolutil
