#pragma once
// The ICU module as the transliterator of the texts other programs give the book (the import,
// the sync): installed at the start of a run, it loads the module only when a text of another
// script first comes.

#include <string>

namespace kinfolio::transfer {

// Installs the module's transliteration for exchange::ToBookLetters, for the rest of the run.
void InstallIcuTransliterator();

// The line to say when a text needed the module and it could not be loaded, naming why; "" when
// none did or it was loaded.
std::string IcuProblemLine();

}  // namespace kinfolio::transfer
