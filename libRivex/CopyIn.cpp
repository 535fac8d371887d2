#include "CopyIn.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>

#include "Views.h"

namespace rivex {
namespace {

constexpr int kCardColumns = 80;
constexpr int kFieldWidth = 8;
constexpr int kRecordFields = 10;
constexpr int kRecordColumns = kRecordFields * kFieldWidth;
// The work area holds five records' worth of fields of the group being read.
constexpr int kAreaFields = 50;
constexpr int kAreaColumns = kAreaFields * kFieldWidth;
// Record numbers have five columns.
constexpr int kLastRecordNumber = 99999;
// Record number, next identifier, identifier, data columns, line feed.
constexpr int kRecordLength = 5 + 2 + 2 + kRecordColumns + 1;
constexpr std::size_t kBufferSize = 8192;

// One card, padded with blanks to 80 columns; c(i) is column i.
struct Card {
    char col[kCardColumns];

    char operator()(int i) const { return col[i - 1]; }
    const char* id() const { return col; }
    bool is(const char* id) const { return col[0] == id[0] && col[1] == id[1]; }
    bool isanyof(const char* const* ids, int n) const {
        for (int i = 0; i < n; ++i)
            if (is(ids[i])) return true;
        return false;
    }
};

constexpr const char* kAlwaysFixed[] = {"ID", "KM", "KF", "ZR", "ZW"};
constexpr const char* kNeverContinued[] = {"PG", "JD", "UK", "RK", "MA", "WP", "KP", "RD"};

bool iscontrol(const Card& c) {
    return c(1) == '*' && (c(2) == 'N' || c(2) == 'L' || c(2) == 'F' || c(2) == ' ' || c(2) == 'D');
}
bool isalwaysfixed(const Card& c) { return c.isanyof(kAlwaysFixed, 5); }
bool isnevercontinued(const Card& c) { return c.isanyof(kNeverContinued, 8); }
bool isfreefirst(const Card& c) { return c.is("KK") || c.is("PN"); }
bool isend(const Card& c) { return c.is("ZZ"); }

// Lines of the input file as cards, read in blocks.
class CardReader {
public:
    enum class Got { Card, End, Failed };

    explicit CardReader(int fd) : fd_(fd) {}

    Got next(Card& card) {
        std::memset(card.col, ' ', kCardColumns);
        std::size_t length = 0;  // characters of the line, line feed excluded
        char last = '\0';
        bool started = false;
        for (;;) {
            if (pos_ == len_) {
                const Got got = fill();
                if (got == Got::Failed) return Got::Failed;
                if (got == Got::End) {
                    if (!started) return Got::End;
                    break;  // a last line without its line feed
                }
            }
            started = true;
            const char* begin = buf_ + pos_;
            const std::size_t avail = len_ - pos_;
            const void* lf = std::memchr(begin, '\n', avail);
            const std::size_t take = lf != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lf) - begin)
                                                   : avail;
            if (length < kCardColumns) {
                const std::size_t room = kCardColumns - length;
                std::memcpy(card.col + length, begin, std::min(take, room));
            }
            if (take > 0) last = begin[take - 1];
            length += take;
            pos_ += take;
            if (lf != nullptr) {
                ++pos_;
                break;
            }
        }
        // A line ended by carriage return and line feed: the return is no column of the card.
        if (last == '\r' && length <= kCardColumns) card.col[length - 1] = ' ';
        return Got::Card;
    }

private:
    // Card when the buffer holds new bytes.
    Got fill() {
        for (;;) {
            const ssize_t n = ::read(fd_, buf_, sizeof buf_);
            if (n > 0) {
                pos_ = 0;
                len_ = static_cast<std::size_t>(n);
                return Got::Card;
            }
            if (n == 0) return Got::End;
            if (errno != EINTR) return Got::Failed;
        }
    }

    int fd_;
    char buf_[kBufferSize];
    std::size_t pos_ = 0;
    std::size_t len_ = 0;
};

// Numbered output records "(I5,2A2,80A1)", buffered. After the first failure (a failed write,
// or a record number beyond five columns) no further record is taken.
class RecordWriter {
public:
    explicit RecordWriter(int fd) : fd_(fd) {}

    void record(const char* nextid, const char* id, const char* data) {
        if (failed()) return;
        if (number_ == kLastRecordNumber) {
            overflow_ = true;
            return;
        }
        ++number_;
        if (len_ + kRecordLength > sizeof buf_ && !flush()) return;
        char* r = buf_ + len_;
        int n = number_;
        for (int i = 4; i >= 0; --i) {
            r[i] = n > 0 || i == 4 ? static_cast<char>('0' + n % 10) : ' ';
            n /= 10;
        }
        r[5] = nextid[0];
        r[6] = nextid[1];
        r[7] = id[0];
        r[8] = id[1];
        std::memcpy(r + 9, data, kRecordColumns);
        r[kRecordLength - 1] = '\n';
        len_ += kRecordLength;
    }

    // The end-of-deck record.
    void end() {
        char blanks[kRecordColumns];
        std::memset(blanks, ' ', sizeof blanks);
        record("  ", "ZZ", blanks);
    }

    bool flush() {
        const char* p = buf_;
        std::size_t left = len_;
        while (left > 0 && !failed_) {
            const ssize_t n = ::write(fd_, p, left);
            if (n > 0) {
                p += n;
                left -= static_cast<std::size_t>(n);
            } else if (n == 0 || errno != EINTR) {
                failed_ = true;
            }
        }
        len_ = 0;
        return !failed();
    }

    bool failed() const { return failed_ || overflow_; }

private:
    int fd_;
    char buf_[kBufferSize];
    std::size_t len_ = 0;
    int number_ = 0;
    bool failed_ = false;    // a write failed
    bool overflow_ = false;  // the records went beyond number 99999
};

// The group being read: its identifier, the fields of its cards in the work area, and what
// decides whether the next card continues it.
class Deck {
public:
    explicit Deck(RecordWriter& out) : out_(out) {}

    // Mode of the cards to come, set by "*F" cards; every deck starts fixed.
    bool freemode = false;

    void start(const Card& c) {
        id_[0] = c(1);
        id_[1] = c(2);
        std::memset(area_, ' ', sizeof area_);
        f_ = 1;
        convert(c);
    }

    // A card of the same identifier after a card read free merges into the group, until an
    // "EC" card has been read anywhere before it.
    bool continuedby(const Card& c) const { return continuable_ && !ecread_ && c.is(id_); }

    void append(const Card& c) {
        if (f_ > kRecordFields) writefirstrecord();
        convert(c);
    }

    // Writes the group's records; the last one names the card that follows.
    void write(const char* nextid) {
        const char* data = area_;
        for (int fields = f_ - 1; fields > kRecordFields; fields -= kRecordFields) {
            out_.record(id_, id_, data);
            data += kRecordColumns;
        }
        out_.record(nextid, id_, data);
    }

private:
    void convert(const Card& c) {
        if (c.is("EC")) ecread_ = true;
        if (!freemode || isalwaysfixed(c)) {
            fixedpieces(c);
            continuable_ = false;
        } else if (isfreefirst(c)) {
            freefirstpieces(c);
            continuable_ = false;
        } else {
            freescan(c, false);
            continuable_ = !isnevercontinued(c);
        }
    }

    // Fixed card: columns 3-10, 11-18, ..., 67-74, 75-80 as ten pieces, each ending two
    // columns after its field so that it keeps the columns it had on the card.
    void fixedpieces(const Card& c) {
        for (int col = 3; col <= kCardColumns; col += kFieldWidth) {
            const int len = std::min(kFieldWidth, kCardColumns + 1 - col);
            makeroom();
            // A piece never reaches into the next record.
            const int recordend = ((f_ - 1) / kRecordFields + 1) * kRecordColumns;
            place(std::min(kFieldWidth * f_ + 2, recordend), &c.col[col - 1], len);
            ++f_;
        }
    }

    // "KK" and "PN" cards read free: the first field free, then the rest of the card as it
    // stands, in 8-column pieces up to the card's tenth field.
    void freefirstpieces(const Card& c) {
        for (int col = freescan(c, true); col <= kCardColumns && f_ <= kRecordFields; col += kFieldWidth) {
            const int len = std::min(kFieldWidth, kCardColumns + 1 - col);
            freefield(&c.col[col - 1], len);
        }
    }

    // Free card: blanks and commas separate fields; a run of more than 8 characters makes a
    // field of each 8. A comma makes an empty field, except in column 3 and after a field
    // that a blank ended. With `first`, stops after the first field and returns the column
    // where the rest of the card begins (81 when none is left).
    int freescan(const Card& c, bool first) {
        bool blankended = false;  // the last field ended with a blank, only blanks since
        int run = 0;              // first column of the field being read, 0 between fields
        for (int col = 3; col <= kCardColumns; ++col) {
            const char ch = c(col);
            if (ch != ' ' && ch != ',') {
                if (run == 0) run = col;
                continue;
            }
            if (run != 0) {
                if (first) return firstfield(c, run, col - run, col + 1);
                fieldsofrun(c, run, col - run);
                run = 0;
                blankended = ch == ' ';
            } else if (ch == ',') {
                if (col == 3 || blankended) {
                    blankended = false;
                } else {
                    emptyfield();
                    if (first) return col + 1;
                }
            }
        }
        if (run != 0) {
            if (first) return firstfield(c, run, kCardColumns + 1 - run, kCardColumns + 1);
            fieldsofrun(c, run, kCardColumns + 1 - run);
        }
        return kCardColumns + 1;
    }

    void fieldsofrun(const Card& c, int from, int len) {
        for (int k = 0; k < len; k += kFieldWidth) freefield(&c.col[from - 1 + k], std::min(kFieldWidth, len - k));
    }

    // First field of a free "KK"/"PN" card; a run longer than a field goes on in the rest.
    int firstfield(const Card& c, int from, int len, int afterseparator) {
        if (len > kFieldWidth) {
            freefield(&c.col[from - 1], kFieldWidth);
            return from + kFieldWidth;
        }
        freefield(&c.col[from - 1], len);
        return afterseparator;
    }

    // Free field f: right-justified in work-area columns 8f-7 to 8f.
    void freefield(const char* s, int len) {
        makeroom();
        place(kFieldWidth * f_, s, len);
        ++f_;
    }

    void emptyfield() {
        makeroom();
        ++f_;
    }

    // Copies a field or piece so that it ends at work-area column endcol.
    void place(int endcol, const char* s, int len) {
        std::memcpy(area_ + endcol - len, s, static_cast<std::size_t>(len));
    }

    // A full work area hands its first record on, so that a group of any length loses no field.
    void makeroom() {
        if (f_ > kAreaFields) writefirstrecord();
    }

    // Writes the first 10 fields (more of the group follow) and moves the rest up.
    void writefirstrecord() {
        out_.record(id_, id_, area_);
        std::memmove(area_, area_ + kRecordColumns, kAreaColumns - kRecordColumns);
        std::memset(area_ + kAreaColumns - kRecordColumns, ' ', kRecordColumns);
        f_ -= kRecordFields;
    }

    RecordWriter& out_;
    char id_[2] = {' ', ' '};
    char area_[kAreaColumns];
    int f_ = 1;  // number of the next field
    bool continuable_ = false;
    bool ecread_ = false;
};

// The next card that is not a control card; "*F" cards set the mode on the way.
CardReader::Got nextdatacard(CardReader& reader, Card& card, Deck& deck) {
    for (;;) {
        const CardReader::Got got = reader.next(card);
        if (got != CardReader::Got::Card || !iscontrol(card)) return got;
        if (card(2) == 'F') deck.freemode = card(3) != 'I';
    }
}

// A file name for open(): the text without trailing blanks, NUL-terminated. False when it
// can name no file: empty, too long, or holding a NUL byte that would cut it short.
bool filename(std::string_view text, char (&name)[PATH_MAX]) {
    text = views::trimright(text);
    const std::size_t n = text.size();
    if (n == 0 || n >= sizeof name || std::memchr(text.data(), '\0', n) != nullptr) return false;
    std::memcpy(name, text.data(), n);
    name[n] = '\0';
    return true;
}

}  // namespace

void copyin(std::string_view cin, std::string_view cout, int& istatus) {
    char name[PATH_MAX];
    if (!filename(cin, name)) {
        istatus = kCopyinInputNotOpened;
        return;
    }
    const int in = ::open(name, O_RDONLY | O_CLOEXEC);
    struct stat instat;
    if (in < 0) {
        istatus = kCopyinInputNotOpened;
        return;
    }
    if (::fstat(in, &instat) != 0 || S_ISDIR(instat.st_mode)) {
        ::close(in);
        istatus = kCopyinInputNotOpened;
        return;
    }

    // Opened without truncation first: an output that is the input file under another name
    // (a second path, a link) is refused before the deck is touched.
    int out = -1;
    struct stat outstat;
    if (filename(cout, name)) out = ::open(name, O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
    const bool usable = out >= 0 && ::fstat(out, &outstat) == 0 &&
                        !(outstat.st_dev == instat.st_dev && outstat.st_ino == instat.st_ino) &&
                        !(S_ISREG(outstat.st_mode) && ::ftruncate(out, 0) != 0);
    if (!usable) {
        if (out >= 0) ::close(out);
        ::close(in);
        istatus = kCopyinOutputNotOpened;
        return;
    }

    CardReader reader(in);
    RecordWriter writer(out);
    Deck deck(writer);
    Card card;

    // Up to the first data card; "ZZ" there is converted like any other card.
    if (nextdatacard(reader, card, deck) != CardReader::Got::Card) {
        ::close(out);
        ::close(in);
        istatus = kCopyinNoDataCard;
        return;
    }
    deck.start(card);

    bool readfailed = false;
    while (!writer.failed()) {
        const CardReader::Got got = nextdatacard(reader, card, deck);
        if (got == CardReader::Got::Failed) {
            // A deck cut short gets no end record.
            readfailed = true;
            break;
        }
        if (got == CardReader::Got::End || isend(card)) {
            deck.write("ZZ");
            writer.end();
            break;
        }
        if (deck.continuedby(card)) {
            deck.append(card);
        } else {
            deck.write(card.id());
            deck.start(card);
        }
    }
    bool written = writer.flush() && !readfailed;
    if (::close(out) != 0) written = false;
    ::close(in);
    istatus = written ? kCopyinConverted : kCopyinIoFailed;
}

}  // namespace rivex
