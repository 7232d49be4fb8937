/*
 * Makes one ICU transliterator for the whole run, hands exchange its address, and later asks the
 * same object what problem it met.
 */
#include "transfer/scripts_in_latin.h"

#include "exchange/book_letters.h"
#include "platform/icu_module.h"

namespace kinfolio::transfer {

namespace {

class ModuleTransliterator final : public exchange::Transliterator {
 public:
  std::optional<std::string> ToLatin(std::string_view utf8) override { return icu_.ToLatin(utf8); }
  const std::string& Problem() const { return icu_.Problem(); }

 private:
  platform::IcuTransliteration icu_;
};

ModuleTransliterator& TheTransliterator() {
  // Built on the first call and kept until the program ends, so the installed pointer outlasts the
  // run's conversions.
  static ModuleTransliterator transliterator;
  return transliterator;
}

}  // namespace

void InstallIcuTransliterator() {
  exchange::InstallTransliterator(&TheTransliterator());
}

std::string IcuProblemLine() {
  const std::string& problem = TheTransliterator().Problem();
  if (problem.empty()) return {};
  return problem + "; the letters of other scripts are stored as \"?\"";
}

}  // namespace kinfolio::transfer
