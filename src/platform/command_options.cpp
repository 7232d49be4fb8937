#include "platform/command_options.h"

#include <getopt.h>

#include <functional>
#include <string>

namespace kinfolio::platform {

namespace {

// getopt_long's code of the long option at index i; above every char.
constexpr int kLongCode = 0x100;
// getopt_long's code of a word that is no option, with "-" leading the short options.
constexpr int kOtherCode = 1;

// The words as getopt_long wants them: its own copies, a program name before them.
class Words {
 public:
  explicit Words(std::span<const std::string_view> arguments) : arguments_(arguments) {
    copies_.emplace_back("kinfolio");
    for (const std::string_view argument : arguments) copies_.emplace_back(argument);
    for (std::string& copy : copies_) pointers_.push_back(copy.data());
    pointers_.push_back(nullptr);
  }

  int Count() const { return static_cast<int>(copies_.size()); }
  char** Argv() { return pointers_.data(); }
  // The argument at getopt_long's index `index` (1 is the first).
  std::string_view At(int index) const { return arguments_[static_cast<std::size_t>(index) - 1]; }

  // The part of the argument that getopt_long's `text` (a pointer into one of the copies)
  // points at.
  std::string_view Tail(const char* text) const {
    const std::less_equal<const char*> at_most;
    for (std::size_t i = 1; i < copies_.size(); ++i) {
      const char* begin = copies_[i].data();
      if (at_most(begin, text) && at_most(text, begin + copies_[i].size())) {
        return arguments_[i - 1].substr(static_cast<std::size_t>(text - begin));
      }
    }
    return {};
  }

 private:
  std::span<const std::string_view> arguments_;
  std::vector<std::string> copies_;
  std::vector<char*> pointers_;
};

std::vector<option> OptionTable(std::span<const LongOption> options) {
  std::vector<option> table;
  for (std::size_t i = 0; i < options.size(); ++i) {
    const int has_arg = options[i].Takes == OptionValue::kNone ? no_argument : required_argument;
    table.push_back({options[i].Name.data(), has_arg, nullptr, kLongCode + static_cast<int>(i)});
  }
  table.push_back({nullptr, 0, nullptr, 0});
  return table;
}

}  // namespace

std::vector<OptionWord> ReadOptions(std::span<const std::string_view> arguments,
                                    std::span<const LongOption> options, std::string_view letters) {
  // Names are given as views of literals, so each ends in a NUL that getopt_long can read.
  const std::vector<option> table = OptionTable(options);
  // "-": the other words keep their places; ":": no message of getopt_long's own.
  const std::string short_options = "-:" + std::string(letters);
  Words words(arguments);
  std::vector<OptionWord> items;
  optind = 0;  // a full new start, also after an earlier reading
  opterr = 0;
  for (;;) {
    const int before = optind == 0 ? 1 : optind;
    const int code =
        getopt_long(words.Count(), words.Argv(), short_options.c_str(), table.data(), nullptr);
    if (code == -1) break;
    OptionWord item;
    item.Source = words.At(before);
    if (code == kOtherCode) {
      item.Value = words.Tail(optarg);
    } else if (code == '?' || (code == ':' && optopt < kLongCode)) {
      item.What = OptionWord::Kind::kUnknown;
    } else if (code == ':') {
      item.What = OptionWord::Kind::kNoValue;
      item.Option = static_cast<std::size_t>(optopt - kLongCode);
    } else if (code >= kLongCode) {
      item.What = OptionWord::Kind::kLong;
      item.Option = static_cast<std::size_t>(code - kLongCode);
      if (optarg != nullptr) item.Value = words.Tail(optarg);
      item.ValueApart = optarg != nullptr && optind - before == 2;
      if (options[item.Option].Takes == OptionValue::kValueAndWord && optind < words.Count()) {
        item.Word = words.At(optind++);
      }
    } else {
      item.What = OptionWord::Kind::kShort;
      item.Letter = static_cast<char>(code);
    }
    items.push_back(item);
    if (item.What == OptionWord::Kind::kUnknown || item.What == OptionWord::Kind::kNoValue) {
      return items;
    }
  }
  for (int i = optind; i < words.Count(); ++i) {
    OptionWord item;
    item.What = OptionWord::Kind::kAfterEnd;
    item.Value = words.At(i);
    item.Source = item.Value;
    items.push_back(item);
  }
  return items;
}

}  // namespace kinfolio::platform
