#pragma once
// The words of a command line read as getopt_long(3) reads them, in the order given: long
// options (--name=VALUE or --name VALUE, or a unique abbreviation of the name), short options
// and the other words, up to "--", which ends the options.

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace kinfolio::platform {

// What a long option takes after its name.
enum class OptionValue {
  kNone,          // --name
  kValue,         // --name=VALUE or --name VALUE
  kValueAndWord,  // a value, then the next word whatever it looks like
};

struct LongOption {
  std::string_view Name;
  OptionValue Takes = OptionValue::kNone;
};

// One item of the command line.
struct OptionWord {
  enum class Kind {
    kLong,      // the long option `Option`, with `Value` and `Word` as it takes them
    kShort,     // the short option `Letter`
    kOther,     // a word that is no option, in its place among the options
    kAfterEnd,  // a word after "--"
    kUnknown,   // no option, or an abbreviation of more than one: always the last item
    kNoValue,   // the long option `Option` without the value it needs: always the last item
  };
  Kind What = Kind::kOther;
  std::size_t Option = 0;  // index of the long option
  char Letter = 0;
  std::string_view Value;                // the option's value, or the word itself
  bool ValueApart = false;               // the value came as the word after the option's own
  std::optional<std::string_view> Word;  // kValueAndWord: the next word, none at the end
  std::string_view Source;               // the word the item begins in, for messages
};

// Reads `arguments` with the long options `options` and the short option letters `letters`
// (none takes a value). Stops after the first kUnknown or kNoValue item. Every view returned
// points into `arguments`. POSIXLY_CORRECT changes nothing: the other words keep their places.
std::vector<OptionWord> ReadOptions(std::span<const std::string_view> arguments,
                                    std::span<const LongOption> options, std::string_view letters);

}  // namespace kinfolio::platform
