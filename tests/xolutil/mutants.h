// Seeded mutants of a valid file for the readers' mutation tests: flipped bits, cut lengths,
// deleted spans, and hostile values in the counts and lengths the file declares. The seed fixes
// every mutant, so a failure names a mutant that can be made again.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <random>
#include <string>
#include <vector>

#include "xolutil_test_support.h"

namespace xolutiltest {

// A big-endian count or length of the file.
struct Field {
    std::size_t offset;
    int width;  // 2, 4 or 8 bytes
};

struct Mutant {
    std::string bytes;
    bool cutOnly = false;  // the valid file cut short, nothing else
    std::string what;      // how it was made
};

class Mutator {
public:
    Mutator(std::string valid, std::vector<Field> fields, unsigned seed)
        : valid_(std::move(valid)), fields_(std::move(fields)), random_(seed) {}

    Mutant next() {
        Mutant m{valid_, false, ""};
        switch (pick(5)) {
            case 0:
                flip(m);
                break;
            case 1:
                cut(m);
                m.cutOnly = !m.what.empty();
                break;
            case 2:
                hostile(m);
                break;
            case 3:
                hostile(m);
                cut(m);
                break;
            default:
                erase(m);
                break;
        }
        return m;
    }

private:
    std::size_t pick(std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random_); }

    void flip(Mutant& m) {
        const std::size_t n = 1 + pick(4);
        for (std::size_t k = 0; k < n; ++k) {
            const std::size_t at = pick(m.bytes.size());
            const int bit = static_cast<int>(pick(8));
            m.bytes[at] = static_cast<char>(m.bytes[at] ^ (1 << bit));
            m.what += "bit " + std::to_string(bit) + " of byte " + std::to_string(at) + " flipped; ";
        }
    }

    void cut(Mutant& m) {
        const std::size_t n = pick(m.bytes.size());
        m.bytes.resize(n);
        m.what += "cut at " + std::to_string(n) + "; ";
    }

    void erase(Mutant& m) {
        const std::size_t at = pick(m.bytes.size());
        const std::size_t n = 1 + pick(std::min<std::size_t>(16, m.bytes.size() - at));
        m.bytes.erase(at, n);
        m.what += std::to_string(n) + " bytes at " + std::to_string(at) + " deleted; ";
    }

    void hostile(Mutant& m) {
        if (fields_.empty()) return flip(m);
        const Field f = fields_[pick(fields_.size())];
        const int bits = 8 * f.width;
        const std::uint64_t all = bits == 64 ? ~std::uint64_t(0) : (std::uint64_t(1) << bits) - 1;
        const std::uint64_t size = valid_.size();
        std::uint64_t old = 0;
        for (int i = 0; i < f.width; ++i) old = (old << 8) | static_cast<unsigned char>(valid_[f.offset + i]);
        const std::uint64_t values[] = {0,        1,           all >> 1, (all >> 1) + 1, all,
                                        size,     size - 1,    size + 1, old + 1,        old - 1,
                                        old * 2,  old * 256,   std::uniform_int_distribution<std::uint64_t>(0, all)(random_)};
        const std::uint64_t v = values[pick(sizeof values / sizeof values[0])] & all;
        for (int i = 0; i < f.width; ++i) m.bytes[f.offset + i] = static_cast<char>(v >> (8 * (f.width - 1 - i)));
        m.what += "field at " + std::to_string(f.offset) + " set to " + std::to_string(v) + "; ";
    }

    std::string valid_;
    std::vector<Field> fields_;
    std::mt19937_64 random_;
};

// Standard output and error go to /dev/null while the object lives: the readers trace every
// file they read.
class QuietOutput {
public:
    QuietOutput() {
        std::fflush(nullptr);
        std::cout.flush();
        std::cerr.flush();
        out_ = dup(1);
        err_ = dup(2);
        const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
        dup2(null, 1);
        dup2(null, 2);
        close(null);
    }
    ~QuietOutput() {
        std::fflush(nullptr);
        std::cout.flush();
        std::cerr.flush();
        dup2(out_, 1);
        dup2(err_, 2);
        close(out_);
        close(err_);
    }
    QuietOutput(const QuietOutput&) = delete;
    QuietOutput& operator=(const QuietOutput&) = delete;

private:
    int out_;
    int err_;
};

// Writes `count` mutants in turn to one file and hands each to `check` (the file's path, the
// mutant, the faults found so far), which reads the file and tells whether the reader took it
// (true) or refused it (false), adding what it finds wrong to the faults. A cut file taken is a
// fault of its own. Output is quiet meanwhile, and the run stops at five faults, each of which
// becomes a test failure. Returns the number of mutants the reader took.
template <class Check>
int runMutants(Mutator& mutator, int count, Check check) {
    const ScratchDir dir;
    const std::string path = dir.file("mutant");
    std::vector<std::string> faults;
    int taken = 0;
    {
        const QuietOutput quiet;
        for (int k = 0; k < count && faults.size() < 5; ++k) {
            const Mutant m = mutator.next();
            dir.write("mutant", m.bytes);
            if (!check(path, m, faults)) continue;
            ++taken;
            if (m.cutOnly) faults.push_back(m.what + "a cut file taken");
        }
    }
    for (const std::string& f : faults) ADD_FAILURE() << f;
    return taken;
}

// True when `part` occurs in `text` at or after `from`; `from` moves past it.
inline bool holdsFrom(const std::string& text, const std::string& part, std::size_t& from) {
    const std::size_t at = text.find(part, from);
    if (at == std::string::npos) return false;
    from = at + part.size();
    return true;
}

}  // namespace xolutiltest
