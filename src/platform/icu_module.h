#pragma once
// Texts of any script in Latin letters through the ICU module (src/platform/icu), which is
// loaded on the first text given: a run that never gives one loads no ICU.

#include <optional>
#include <string>
#include <string_view>

namespace kinfolio::platform {

struct IcuModule;

class IcuTransliteration {
 public:
  // `utf8` written in Latin letters by ICU's Any-Latin; nothing when the module cannot be loaded
  // or ICU cannot write it.
  std::optional<std::string> ToLatin(std::string_view utf8);
  // Why the module could not be loaded; empty while it is, or before it was needed.
  const std::string& Problem() const { return problem_; }

 private:
  const IcuModule* module_ = nullptr;
  bool tried_ = false;
  std::string problem_;
};

}  // namespace kinfolio::platform
