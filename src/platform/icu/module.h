#pragma once
// The ICU module: ICU's transliteration in a shared object of its own (kinfolio-icu.so, beside
// the curses module), which an import or a sync loads when a text of another script first needs
// it; so the report, the interactive mode and texts of Latin letters load no ICU. This header is
// the whole contract between the module and the program.

#include <cstddef>
#include <string_view>

namespace kinfolio::platform {

// Raised whenever the struct below changes; a module of another version is refused.
inline constexpr int kIcuModuleVersion = 1;

// What the module gives the program.
struct IcuModule {
  // Writes `utf8` in Latin letters (ICU's Any-Latin, composed) and hands the result to `put`
  // with `context`; false when ICU cannot (its data missing).
  bool (*to_latin)(std::string_view utf8, void* context,
                   void (*put)(void* context, std::string_view latin)) = nullptr;
};

// The one function the module exports, under kIcuModuleEntry. Nullptr when `version` is not the
// module's own.
using IcuModuleEntry = const IcuModule* (*)(int version);
inline constexpr char kIcuModuleEntry[] = "KinfolioIcuModule";

}  // namespace kinfolio::platform
