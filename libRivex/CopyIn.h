// Preprocessor of legacy 80-column input decks: each data card becomes numbered records of
// fixed 8-column fields, continuation cards are merged and control cards dropped.
#pragma once

#include <string_view>

namespace rivex {

// Statuses of copyin.
inline constexpr int kCopyinConverted = 0;        // output ends with the end-of-deck record
inline constexpr int kCopyinNoDataCard = -1;      // input ended (or a read failed) before its first data card
inline constexpr int kCopyinInputNotOpened = -2;  // input file cannot be opened
inline constexpr int kCopyinOutputNotOpened = -3;  // output cannot be opened, or names the input file
inline constexpr int kCopyinIoFailed = -4;  // read, write or close failed later on, or a record number passed 99999

// Converts the deck in file `cin` into records in file `cout` (replaced if it exists). The
// names are texts: trailing blanks are not part of them.
void copyin(std::string_view cin, std::string_view cout, int& istatus);

}  // namespace rivex
