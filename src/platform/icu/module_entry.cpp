// The ICU module's entry and its one transform. ICU's own C++ objects never leave the module:
// the program gives UTF-8 and takes UTF-8.

#include <unicode/translit.h>
#include <unicode/unistr.h>

#include <memory>
#include <string>

#include "platform/icu/module.h"

namespace kinfolio::platform {

namespace {

// Any script in Latin letters, then composed, so that a letter with marks is one character.
constexpr char16_t kTransform[] = u"Any-Latin; NFC";

// Made on the first text: making it reads ICU's rules of every script.
icu::Transliterator* Transform() {
  static const std::unique_ptr<icu::Transliterator> transform = [] {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Transliterator> made(icu::Transliterator::createInstance(
        icu::UnicodeString(kTransform), UTRANS_FORWARD, status));
    if (U_FAILURE(status)) made.reset();
    return made;
  }();
  return transform.get();
}

bool ToLatin(std::string_view utf8, void* context,
             void (*put)(void* context, std::string_view latin)) {
  icu::Transliterator* transform = Transform();
  if (transform == nullptr) return false;
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8.data(), static_cast<int32_t>(utf8.size())));
  transform->transliterate(text);
  std::string latin;
  text.toUTF8String(latin);
  put(context, latin);
  return true;
}

}  // namespace

}  // namespace kinfolio::platform

extern "C" __attribute__((visibility("default"))) const kinfolio::platform::IcuModule*
KinfolioIcuModule(int version) {
  using namespace kinfolio::platform;
  if (version != kIcuModuleVersion) return nullptr;
  static const IcuModule module{ToLatin};
  return &module;
}
