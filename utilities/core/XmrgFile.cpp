// XMRG reading: record framing, the grid and product headers, the rows, and the scan time
// texts from a file name or a date/time field.
#include "XmrgFile.h"

#include <sys/stat.h>

#include <bit>
#include <climits>
#include <cstring>
#include <memory>
#include <new>

namespace xolutil {

namespace {

std::int32_t bigEndian32(const unsigned char* b) {
    return static_cast<std::int32_t>((std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) |
                                     (std::uint32_t(b[2]) << 8) | std::uint32_t(b[3]));
}

constexpr const char* kMonths[12] = {"jan", "feb", "mar", "apr", "may", "jun",
                                     "jul", "aug", "sep", "oct", "nov", "dec"};

}  // namespace

bool XmrgReader::open(const char* fileName) {
    file_ = std::fopen(fileName, "rb");
    if (file_ == nullptr) {
        std::perror(fileName);
        return false;
    }
    struct stat st {};
    size_ = fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode) ? static_cast<long long>(st.st_size) : LLONG_MAX;
    return true;
}

void XmrgReader::close() {
    if (file_ != nullptr) std::fclose(file_);
    file_ = nullptr;
}

bool XmrgReader::readBytes(void* p, std::size_t n) { return std::fread(p, 1, n, file_) == n; }

bool XmrgReader::readWord(std::int32_t& w) {
    unsigned char b[4];
    if (!readBytes(b, 4)) return false;
    w = bigEndian32(b);
    return true;
}

bool XmrgReader::skip(std::int32_t n) {
    char scratch[128];
    while (n > 0) {
        const std::int32_t chunk = n < 128 ? n : 128;
        if (!readBytes(scratch, static_cast<std::size_t>(chunk))) return false;
        n -= chunk;
    }
    return true;
}

bool XmrgReader::endOfFile() {
    std::printf("Unexpected end of file in record %i.\n", record_);
    std::fflush(nullptr);
    return false;
}

bool XmrgReader::inconsistent(std::int32_t start, std::int32_t end) {
    if (record_ == 2)
        std::printf("Inconsistent header: Record 2.\n");
    else
        std::printf("Inconsistent header: Record %i.\n", record_);
    std::printf("  Start: %i End: %i\n", start, end);
    std::fflush(nullptr);
    return false;
}

bool XmrgReader::readGridHeader(XmrgGridHeader& header) {
    std::int32_t start = 0;
    std::int32_t end = 0;
    if (!readWord(start) || !readWord(header.originI) || !readWord(header.originJ) || !readWord(header.columns) ||
        !readWord(header.rows))
        return endOfFile();
    std::printf("Record 1: %i bytes\n", start);
    std::printf("Origin I: %i \n", header.originI);
    std::printf("Origin J: %i \n", header.originJ);
    std::printf("Columns: %i \n", header.columns);
    std::printf("Rows: %i \n\n", header.rows);
    if (!readWord(end)) return endOfFile();
    if (end != start || start != 16) {
        std::printf("Inconsistent header: Record 1.\n");
        std::printf("  Start: %i End: %i\n", start, end);
        std::fflush(nullptr);
        return false;
    }
    // A row record holds 2 x columns bytes and the grid goes to one Java array.
    if (header.columns < 0 || header.rows < 0 || header.columns > INT_MAX / 2 ||
        (header.columns > 0 && header.rows > INT_MAX / header.columns)) {
        std::printf("Unsupported grid size: %i columns, %i rows.\n", header.columns, header.rows);
        std::fflush(nullptr);
        return false;
    }
    columns_ = header.columns;
    rows_ = header.rows;
    return true;
}

bool XmrgReader::readProductInfo(XmrgProductInfo& info) {
    if (!readWord(length_)) return endOfFile();
    record_ = 2;
    std::printf("Record 2: %i bytes\n", length_);
    info = XmrgProductInfo();
    const std::int32_t rowBytes = 2 * columns_;
    if (length_ == rowBytes) return true;

    const std::int32_t n = length_;
    if (n >= 38) {
        if (!readBytes(info.userId, 10) || !readBytes(info.saveDateTime, 20) || !readBytes(info.processName, 8))
            return endOfFile();
        info.userId[10] = '\0';
        info.saveDateTime[20] = '\0';
        info.processName[8] = '\0';
        std::printf("User ID:  '%s' \n", info.userId);
        std::printf("Save date/time:    '%s' \n", info.saveDateTime);
        std::printf("Process: '%s' \n", info.processName);
    }
    if (n >= 66) {
        unsigned char words[8];
        if (!readBytes(info.validDateTime, 20) || !readBytes(words, 8)) return endOfFile();
        info.validDateTime[20] = '\0';
        info.maxValue = bigEndian32(words);
        info.buildNumber = std::bit_cast<float>(static_cast<std::uint32_t>(bigEndian32(words + 4)));
        std::printf("Valid date/time: '%s' \n", info.validDateTime);
        std::printf("Max value: %i \n", info.maxValue);
        std::printf("AWIPS build no.: %.2f \n\n", info.buildNumber);
    }
    // Only the two described layouts, and longer records that begin with the second, frame as
    // a product description; any other length leaves the closing word at an unknown place.
    const bool supported = n == 38 || n >= 66;
    if (n != 38 && n != 66) std::printf("Unsupported record size (%i) for header line 2.", n);
    if (n > 66 && !skip(n - 66)) return endOfFile();
    std::int32_t end = 0;
    if (!readWord(end)) return endOfFile();
    if (end != n || !supported) return inconsistent(n, end);
    if (!readWord(length_)) return endOfFile();
    ++record_;
    std::printf("Record %i: %i bytes\n", record_, length_);
    return true;
}

bool XmrgReader::skipHeaderRecords() {
    const std::int32_t rowBytes = 2 * columns_;
    while (length_ != rowBytes) {
        const std::int32_t start = length_;
        if (!skip(start)) return endOfFile();
        std::int32_t end = 0;
        if (!readWord(end)) return endOfFile();
        // A negative length cannot frame a record, whatever follows it.
        if (end != start || start < 0) return inconsistent(start, end);
        if (!readWord(length_)) return endOfFile();
        ++record_;
        std::printf("Record %i: %i bytes\n", record_, length_);
    }
    return true;
}

bool XmrgReader::rowsFit() {
    // Each row: its values and its closing word, and the next row's opening word but after the
    // last; the first row's opening word has been read.
    const long long rowBytes = 2LL * columns_;
    const long long need = rows_ > 0 ? rows_ * (rowBytes + 8) - 4 : 0;
    const long long at = std::ftell(file_);
    const long long left = at >= 0 && at <= size_ ? size_ - at : 0;
    if (need <= left) return true;
    std::printf("Unexpected end of file: %i rows of %i columns need %lld bytes after record %i, the file holds %lld.\n",
                rows_, columns_, need, record_ - 1, left);
    std::fflush(nullptr);
    return false;
}

bool XmrgReader::readRows(float* values) {
    if (!rowsFit()) return false;
    // Each row's frame: its values, its closing word and the next row's opening word. Rows are
    // read a block of frames at a time, straight from the file into the block.
    const std::int32_t rowBytes = 2 * columns_;
    const std::size_t frame = static_cast<std::size_t>(rowBytes) + 8;
    const std::int32_t perBlock = static_cast<std::int32_t>(frame < kBlockBytes ? kBlockBytes / frame : 1);
    const std::int32_t blockRows = rows_ < perBlock ? rows_ : perBlock;
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[frame * (blockRows > 0 ? blockRows : 1)]);
    if (!block) {
        std::printf("Cannot allocate a row of %i columns.\n", columns_);
        return false;
    }
    for (std::int32_t first = 0; first < rows_; first += blockRows) {
        const std::int32_t n = rows_ - first < blockRows ? rows_ - first : blockRows;
        const bool lastBlock = first + n == rows_;
        // After the last row the file may end: its opening word is read on its own.
        const std::size_t want = frame * n - (lastBlock ? 4 : 0);
        const std::size_t got = std::fread(block.get(), 1, want, file_);
        for (std::int32_t k = 0; k < n; ++k) {
            const unsigned char* b = block.get() + frame * k;
            const std::int32_t j = first + k;
            // A row is taken only whole; the rows before a cut are checked as they come.
            if (got < frame * (k + 1) - (j + 1 == rows_ ? 4 : 0)) return endOfFile();
            // v / 100 rounded to float. For 16-bit v the product with 0.01 rounds to the same
            // float as the quotient (the suite checks every value), and products vectorize.
            float* out = values + static_cast<std::ptrdiff_t>(j) * columns_;
            for (std::int32_t i = 0; i < columns_; ++i) {
                const auto v = static_cast<std::int16_t>((b[2 * i] << 8) | b[2 * i + 1]);
                out[i] = static_cast<float>(v * 0.01);
            }
            const std::int32_t end = bigEndian32(b + rowBytes);
            if (end != rowBytes) std::printf("Incorrect byte count(%i) at end of record %i\n", end, record_);
            std::int32_t next = 0;
            if (j + 1 == rows_) {
                // What follows the last row is not read as a row.
                if (!readWord(next)) break;
            } else {
                next = bigEndian32(b + rowBytes + 4);
            }
            ++record_;
            if (next != rowBytes) {
                std::printf("Incorrect byte count (%i) at start of record %i.\n", next, record_);
                // The next row would be read out of its frame.
                if (j + 1 < rows_) {
                    std::fflush(nullptr);
                    return false;
                }
            }
        }
    }
    return true;
}

bool xmrgNameTime(std::string_view name, ScanTimeParts& parts) {
    const std::size_t n = name.size();
    for (std::size_t i = 0; i + 4 <= n; ++i) {
        if (name.substr(i, 4) != "xmrg") continue;
        if (i + 14 < n && name[i + 14] == 'z') {
            parts = {std::string(name.substr(i + 8, 4)), std::string(name.substr(i + 4, 2)),
                     std::string(name.substr(i + 6, 2)), std::string(name.substr(i + 12, 2)), "00"};
            return true;
        }
        if (i + 12 < n && name[i + 12] == 'z') {
            parts = {std::string(name.substr(i + 8, 2)), std::string(name.substr(i + 4, 2)),
                     std::string(name.substr(i + 6, 2)), std::string(name.substr(i + 10, 2)), "00"};
            return true;
        }
    }
    return false;
}

ScanTimeParts dateFieldTime(const char* field) {
    return {std::string(field, 4), std::string(field + 5, 2), std::string(field + 8, 2), std::string(field + 11, 2),
            std::string(field + 14, 2)};
}

void scanTimeTexts(const std::string& year, const std::string& month, const std::string& day,
                   const std::string& hour, std::string& date, std::string& time) {
    const char* name = "xxx";
    if (month.size() == 2 && month[0] >= '0' && month[0] <= '1' && month[1] >= '0' && month[1] <= '9') {
        const int m = (month[0] - '0') * 10 + (month[1] - '0');
        if (m >= 1 && m <= 12) name = kMonths[m - 1];
    }
    date = day + name + year;
    time = hour + "00";
}

int byteSwap(short v) {
    const auto u = static_cast<std::uint16_t>(v);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((u >> 8) | (u << 8)));
}

int byteSwap(int v) {
    const auto u = static_cast<std::uint32_t>(v);
    return static_cast<std::int32_t>((u >> 24) | ((u >> 8) & 0xff00u) | ((u << 8) & 0xff0000u) | (u << 24));
}

float byteSwap(float v) {
    return std::bit_cast<float>(static_cast<std::uint32_t>(byteSwap(std::bit_cast<int>(v))));
}

}  // namespace xolutil
