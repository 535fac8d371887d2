// The classic netCDF header, field by field:
//   magic "CDF" and the layout's byte, numrecs,
//   the dimension list (name, length; length 0 marks the record dimension),
//   the global attribute list (name, type, count, values padded to 4 bytes),
//   the variable list (name, dimension count and ids, attribute list, type, vsize, begin).
// A list is a tag and a count, or two zero words when it is absent. Counts, lengths and vsize
// take 4 bytes in CDF-1 and CDF-2 and 8 in CDF-5; begin takes 4 bytes in CDF-1 and 8 after;
// names are a length and the bytes, padded to 4.
#include "NetcdfHeader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <netcdf.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>

namespace xolutil {

namespace {

constexpr std::uint32_t kDimensionTag = 0x0A;
constexpr std::uint32_t kVariableTag = 0x0B;
constexpr std::uint32_t kAttributeTag = 0x0C;

// Bytes of one value of each type code; CDF-1 and CDF-2 know codes 1 to 6, CDF-5 1 to 11.
constexpr int kTypeSize[12] = {0, 1, 1, 2, 4, 4, 8, 1, 2, 4, 8, 8};

constexpr std::uint64_t kNoEnd = UINT64_MAX;

std::uint64_t addSat(std::uint64_t a, std::uint64_t b) { return a > kNoEnd - b ? kNoEnd : a + b; }
std::uint64_t mulSat(std::uint64_t a, std::uint64_t b) { return b != 0 && a > kNoEnd / b ? kNoEnd : a * b; }
std::uint64_t pad4(std::uint64_t n) { return addSat(n, (4 - n % 4) % 4); }

// The file's bytes from its start, read as far as the walk has asked for them: the buffer
// doubles from a first read of 8 KB, so it never holds more than twice the header, nor more
// than the file.
class FileBytes {
public:
    FileBytes(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

    std::uint64_t size() const { return size_; }
    bool failed() const { return failed_; }

    // True when the n bytes at `at` lie in the file.
    bool within(std::uint64_t at, std::uint64_t n) const { return n <= size_ && at <= size_ - n; }

    // True when the n bytes at `at` lie in the file and are read.
    bool have(std::uint64_t at, std::uint64_t n) {
        if (!within(at, n)) return false;
        const std::uint64_t want = at + n;
        if (want <= bytes_.size()) return true;
        const std::uint64_t grown = std::max<std::uint64_t>(8192, 2 * bytes_.size());
        const std::uint64_t target = std::max(want, std::min(size_, grown));
        std::size_t done = bytes_.size();
        bytes_.resize(static_cast<std::size_t>(target));
        while (done < target) {
            const ssize_t r = pread(fd_, bytes_.data() + done, static_cast<std::size_t>(target - done),
                                    static_cast<off_t>(done));
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                // The file shrank, or cannot be read: what was read stays, nothing more is had.
                bytes_.resize(done);
                failed_ = true;
                return false;
            }
            done += static_cast<std::size_t>(r);
        }
        return true;
    }

    const unsigned char* at(std::uint64_t p) const { return bytes_.data() + p; }

private:
    int fd_;
    std::uint64_t size_;
    std::vector<unsigned char> bytes_;
    bool failed_ = false;
};

class Walk {
public:
    Walk(FileBytes& bytes, int version, std::string& fault)
        : b_(bytes), version_(version), sizeBytes_(version == 5 ? 8 : 4), offsetBytes_(version == 1 ? 4 : 8),
          fault_(fault) {}

    bool header(NetcdfHeader& h) {
        pos_ = 4;
        if (!number(sizeBytes_, h.numrecs, "numrecs")) return false;
        if (!dimensions() || !attributes("global attribute") || !variables(h.variables)) return false;
        h.headerSize = pos_;
        return extents(h);
    }

private:
    // --- fields ---------------------------------------------------------------------------

    bool fail(std::uint64_t at, const std::string& what) {
        fault_ = "at byte " + std::to_string(at) + ": " + what;
        return false;
    }

    bool pastEnd(const char* what) {
        if (b_.failed()) return fail(pos_, std::string(what) + " cannot be read");
        return fail(pos_, "the file (" + std::to_string(b_.size()) + " bytes) ends inside the " + what);
    }

    // A big-endian unsigned number of n bytes (4 or 8).
    bool number(int n, std::uint64_t& v, const char* what) {
        if (!b_.have(pos_, static_cast<std::uint64_t>(n))) return pastEnd(what);
        const unsigned char* p = b_.at(pos_);
        v = 0;
        for (int i = 0; i < n; ++i) v = (v << 8) | p[i];
        pos_ += static_cast<std::uint64_t>(n);
        return true;
    }

    bool word(std::uint64_t& v, const char* what) { return number(4, v, what); }

    // A count, length or id. The library reads the 4 bytes of CDF-1 and CDF-2 unsigned (a
    // dimension of CDF-2 may have up to 2^32 - 4 elements), the 8 bytes of CDF-5 signed: one of
    // these with its sign bit set could not be valid.
    bool count(std::uint64_t& v, const char* what) {
        const std::uint64_t at = pos_;
        if (!number(sizeBytes_, v, what)) return false;
        if (sizeBytes_ == 8 && (v >> 63) != 0)
            return fail(at, std::string(what) + " " + std::to_string(v) + " is negative");
        return true;
    }

    // A count of list elements, each at least `least` bytes long: no more than the rest of the
    // file can hold.
    bool listCount(std::uint64_t& n, const char* what, std::uint64_t least) {
        const std::uint64_t at = pos_;
        if (!count(n, what)) return false;
        const std::uint64_t rest = b_.size() - pos_;
        if (n > rest / least)
            return fail(at, std::string(what) + " " + std::to_string(n) + " is more than the " +
                                std::to_string(rest) + " bytes after it can hold");
        return true;
    }

    // A list's tag and count: the tag expected, or an absent list (two zero words).
    bool list(std::uint32_t tag, std::uint64_t& n, const std::string& what, std::uint64_t least) {
        const std::uint64_t at = pos_;
        std::uint64_t t = 0;
        if (!word(t, (what + " tag").c_str()) || !listCount(n, (what + " count").c_str(), least)) return false;
        if (t == tag || (t == 0 && n == 0)) return true;
        return fail(at, what + " tag " + std::to_string(t) + " is not " + std::to_string(tag) +
                            (t == 0 ? " (an absent list has no elements)" : ""));
    }

    // A name: 1 to NC_MAX_NAME bytes, none of them NUL, padded to 4.
    bool name(std::string& s, const char* what) {
        const std::uint64_t at = pos_;
        std::uint64_t n = 0;
        if (!count(n, what)) return false;
        if (n == 0 || n > NC_MAX_NAME)
            return fail(at, std::string(what) + " length " + std::to_string(n) + " is not within 1 to " +
                                std::to_string(NC_MAX_NAME));
        if (!b_.have(pos_, pad4(n))) return pastEnd(what);
        s.assign(reinterpret_cast<const char*>(b_.at(pos_)), static_cast<std::size_t>(n));
        if (s.find('\0') != std::string::npos) return fail(pos_, std::string(what) + " holds a NUL byte");
        pos_ += pad4(n);
        return true;
    }

    bool type(int& t, const char* what) {
        const std::uint64_t at = pos_;
        std::uint64_t v = 0;
        if (!word(v, what)) return false;
        const std::uint64_t last = version_ == 5 ? 11 : 6;
        if (v < 1 || v > last) return fail(at, std::string(what) + " " + std::to_string(v) + " is no type of this layout");
        t = static_cast<int>(v);
        return true;
    }

    // --- lists ----------------------------------------------------------------------------

    bool dimensions() {
        std::uint64_t n = 0;
        if (!list(kDimensionTag, n, "dimension", 2 * sizeBytes_ + 4)) return false;
        std::unordered_set<std::string> names;
        std::string s;
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::uint64_t at = pos_;
            std::uint64_t length = 0;
            if (!name(s, "dimension name") || !count(length, "dimension length")) return false;
            if (!names.insert(s).second) return fail(at, "dimension name \"" + s + "\" is given twice");
            if (length == 0) {
                if (recordDim_ >= 0) return fail(at, "dimension \"" + s + "\" is a second record dimension");
                recordDim_ = static_cast<long long>(i);
            }
            dims_.push_back(length);
        }
        return true;
    }

    bool attributes(const char* what) {
        std::uint64_t n = 0;
        if (!list(kAttributeTag, n, what, 2 * sizeBytes_ + 8)) return false;
        std::string s;
        for (std::uint64_t i = 0; i < n; ++i) {
            int t = 0;
            std::uint64_t values = 0;
            if (!name(s, "attribute name") || !type(t, "attribute type") || !count(values, "attribute value count"))
                return false;
            const std::uint64_t bytes = pad4(mulSat(values, static_cast<std::uint64_t>(kTypeSize[t])));
            // Skipped, not read.
            if (!b_.within(pos_, bytes)) return pastEnd(("values of attribute \"" + s + "\"").c_str());
            pos_ += bytes;
        }
        return true;
    }

    bool variables(std::vector<NetcdfVariable>& vars) {
        std::uint64_t n = 0;
        if (!list(kVariableTag, n, "variable", 4 * sizeBytes_ + 12 + offsetBytes_)) return false;
        std::unordered_set<std::string> names;
        for (std::uint64_t i = 0; i < n; ++i) {
            const std::uint64_t at = pos_;
            NetcdfVariable v;
            std::uint64_t ndims = 0;
            if (!name(v.name, "variable name")) return false;
            if (!names.insert(v.name).second) return fail(at, "variable name \"" + v.name + "\" is given twice");
            const std::uint64_t dimsAt = pos_;
            if (!count(ndims, "dimension count of a variable")) return false;
            if (ndims > NC_MAX_VAR_DIMS)
                return fail(dimsAt, "variable \"" + v.name + "\" has " + std::to_string(ndims) +
                                        " dimensions, more than " + std::to_string(NC_MAX_VAR_DIMS));
            std::uint64_t values = 1;  // per record for a record variable
            for (std::uint64_t k = 0; k < ndims; ++k) {
                const std::uint64_t idAt = pos_;
                std::uint64_t id = 0;
                if (!count(id, "dimension id")) return false;
                if (id >= dims_.size())
                    return fail(idAt, "variable \"" + v.name + "\" names dimension " + std::to_string(id) + " of " +
                                          std::to_string(dims_.size()));
                if (static_cast<long long>(id) == recordDim_) {
                    if (k != 0)
                        return fail(idAt, "variable \"" + v.name + "\" has the record dimension in place " +
                                              std::to_string(k + 1));
                    v.record = true;
                } else {
                    values = mulSat(values, dims_[id]);
                }
            }
            std::uint64_t vsize = 0;
            if (!attributes("variable attribute") || !type(v.type, "variable type") ||
                !number(sizeBytes_, vsize, "vsize") || !number(offsetBytes_, v.begin, "begin"))
                return false;
            // The end is known once the records' size is: for now the values of one record.
            v.end = mulSat(values, static_cast<std::uint64_t>(kTypeSize[v.type]));
            vars.push_back(std::move(v));
        }
        return true;
    }

    // Where each variable's values end. Records follow one another, each holding every record
    // variable's values padded to 4 bytes, unpadded when there is only one record variable.
    bool extents(NetcdfHeader& h) {
        std::uint64_t recsize = 0;
        std::uint64_t records = 0;
        for (const NetcdfVariable& v : h.variables) {
            if (v.begin < h.headerSize)
                return fail(h.headerSize, "variable \"" + v.name + "\" begins at byte " + std::to_string(v.begin) +
                                              ", inside the header");
            if (v.record) {
                recsize = addSat(recsize, pad4(v.end));
                ++records;
            }
        }
        if (records == 1)
            for (const NetcdfVariable& v : h.variables)
                if (v.record) recsize = v.end;
        for (NetcdfVariable& v : h.variables) {
            if (!v.record)
                v.end = addSat(v.begin, v.end);
            else if (h.numrecs == 0)
                v.end = v.begin;
            else
                v.end = addSat(addSat(v.begin, mulSat(h.numrecs - 1, recsize)), v.end);
        }
        return true;
    }

    FileBytes& b_;
    int version_;
    int sizeBytes_;
    int offsetBytes_;
    std::string& fault_;
    std::uint64_t pos_ = 0;
    std::vector<std::uint64_t> dims_;
    long long recordDim_ = -1;
};

}  // namespace

NetcdfHeaderCheck walkNetcdfHeader(const char* fileName, NetcdfHeader& header, std::string& fault) {
    header = NetcdfHeader();
    fault.clear();
    // Not blocking: a FIFO is refused below, not waited on.
    const int fd = open(fileName, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        fault = std::strerror(errno);
        return NetcdfHeaderCheck::Unreadable;
    }
    struct Closer {
        int fd;
        ~Closer() { close(fd); }
    } closer{fd};
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        fault = std::strerror(errno);
        return NetcdfHeaderCheck::Unreadable;
    }
    if (!S_ISREG(st.st_mode)) {
        fault = "not a regular file";
        return NetcdfHeaderCheck::Unreadable;
    }
    FileBytes bytes(fd, static_cast<std::uint64_t>(st.st_size));
    header.fileSize = bytes.size();
    if (!bytes.have(0, 4)) {
        if (bytes.failed()) {
            fault = "cannot be read";
            return NetcdfHeaderCheck::Unreadable;
        }
        return NetcdfHeaderCheck::NotClassic;
    }
    const unsigned char* magic = bytes.at(0);
    if (std::memcmp(magic, "CDF", 3) != 0) return NetcdfHeaderCheck::NotClassic;
    if (magic[3] != 1 && magic[3] != 2 && magic[3] != 5) {
        fault = "at byte 3: layout " + std::to_string(magic[3]) + " is none of 1, 2 and 5";
        return NetcdfHeaderCheck::Malformed;
    }
    header.version = magic[3];
    Walk walk(bytes, header.version, fault);
    if (!walk.header(header)) {
        header.variables.clear();
        return bytes.failed() ? NetcdfHeaderCheck::Unreadable : NetcdfHeaderCheck::Malformed;
    }
    return NetcdfHeaderCheck::Classic;
}

}  // namespace xolutil
