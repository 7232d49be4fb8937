/*
 * Looks up the module's entry once per object, keeps the function table it returns, and runs each
 * text through that table.
 */
#include "platform/icu_module.h"

#include "platform/icu/module.h"
#include "platform/module_file.h"

namespace kinfolio::platform {

std::optional<std::string> IcuTransliteration::ToLatin(std::string_view utf8) {
  if (!tried_) {
    // Set before the attempt, so a failed load is not repeated for every later text.
    tried_ = true;
    const auto entry = reinterpret_cast<IcuModuleEntry>(
        OpenModuleEntry("kinfolio-icu.so", "the ICU module", kIcuModuleEntry, problem_));
    module_ = entry != nullptr ? entry(kIcuModuleVersion) : nullptr;
    if (entry != nullptr && module_ == nullptr) problem_ = "the ICU module is not this program's";
  }
  if (module_ == nullptr) return std::nullopt;
  std::string latin;
  // Without captures the lambda converts to the plain function pointer the module takes, so
  // `latin` travels as the context; assign copies the text, which the module frees on return.
  const bool written = module_->to_latin(utf8, &latin, [](void* context, std::string_view text) {
    static_cast<std::string*>(context)->assign(text);
  });
  if (!written) return std::nullopt;
  return latin;
}

}  // namespace kinfolio::platform
