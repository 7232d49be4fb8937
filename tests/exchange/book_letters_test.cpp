// Names of every script as the book takes them: letters with marks by their decomposition, other
// scripts through the real ICU module (built beside the test programs), phonetic names first.

#include "exchange/book_letters.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/card.h"
#include "exchange/csv.h"
#include "exchange/person.h"
#include "exchange/vcard.h"
#include "text/cp437.h"
#include "transfer/scripts_in_latin.h"

namespace kinfolio::exchange {
namespace {

Contact Named(std::string_view last, std::string_view first, std::string_view phonetic_last = {},
              std::string_view phonetic_first = {}) {
  Contact contact;
  contact[PersonField::kLastname] = last;
  contact[PersonField::kFirstname] = first;
  contact.PhoneticLastname = phonetic_last;
  contact.PhoneticFirstname = phonetic_first;
  return contact;
}

// Counts the texts it is given, and gives none back.
class CountingTransliterator final : public Transliterator {
 public:
  std::optional<std::string> ToLatin(std::string_view utf8) override {
    given.emplace_back(utf8);
    return std::nullopt;
  }
  std::vector<std::string> given;
};

class BookLetters : public ::testing::Test {
 protected:
  void SetUp() override { transfer::InstallIcuTransliterator(); }
  void TearDown() override { InstallTransliterator(nullptr); }
};

struct NameCase {
  const char* script;
  Contact contact;
  const char* last;   // as the book holds it, in UTF-8
  const char* first;  // "-" for a one-name person
  std::vector<std::string> lines;
};

TEST_F(BookLetters, NamesOfEveryScript) {
  const std::string latin = " written in Latin letters, stored as ";
  const std::string phonetic = " written in Latin letters from its phonetic name, stored as ";
  const std::string lacks = " has letters code page 437 lacks, stored as ";
  const NameCase cases[] = {
      {"Cyrillic",
       Named("Петров", "Иван"),
       "Petrov",
       "Ivan",
       {"Иван Петров: Last name" + latin + "\"Petrov\"",
        "Иван Петров: First name" + latin + "\"Ivan\""}},
      // The marks code page 437 has are kept.
      {"Greek",
       Named("Παπαδόπουλος", "Νίκος"),
       "Papadópoulos",
       "Níkos",
       {"Νίκος Παπαδόπουλος: Last name" + latin + "\"Papadópoulos\"",
        "Νίκος Παπαδόπουλος: First name" + latin + "\"Níkos\""}},
      // Pinyin: the third tone's caron is not in the code page, the second tone's acute is.
      {"Han",
       Named("李", "明"),
       "Li",
       "Míng",
       {"明 李: Last name" + latin + "\"Li\"", "明 李: First name" + latin + "\"Míng\""}},
      {"Han",
       Named("李", "华"),
       "Li",
       "Huá",
       {"华 李: Last name" + latin + "\"Li\"", "华 李: First name" + latin + "\"Huá\""}},
      // Without phonetic names Japanese names are read as Chinese.
      {"Han, Japanese",
       Named("山田", "太郎"),
       "Shan Tián",
       "Tài Láng",
       {"太郎 山田: Last name" + latin + "\"Shan Tián\"",
        "太郎 山田: First name" + latin + "\"Tài Láng\""}},
      {"Han with kana phonetic names",
       Named("山田", "太郎", "やまだ", "たろう"),
       "Yamada",
       "Tarou",
       {"太郎 山田: Last name" + phonetic + "\"Yamada\"",
        "太郎 山田: First name" + phonetic + "\"Tarou\""}},
      // A phone's pinyin needs no transliteration, and takes no capital it does not have.
      {"Han with pinyin phonetic names",
       Named("王", "小明", "Wang", "xiao ming"),
       "Wang",
       "Xiao Ming",
       {"小明 王: Last name" + phonetic + "\"Wang\"",
        "小明 王: First name" + phonetic + "\"Xiao Ming\""}},
      {"Katakana",
       Named("スズキ", "ハナコ"),
       "Suzuki",
       "Hanako",
       {"ハナコ スズキ: Last name" + latin + "\"Suzuki\"",
        "ハナコ スズキ: First name" + latin + "\"Hanako\""}},
      {"Hangul",
       Named("김", "민준"),
       "Gim",
       "Minjun",
       {"민준 김: Last name" + latin + "\"Gim\"", "민준 김: First name" + latin + "\"Minjun\""}},
      {"Hangul, one name",
       Named("김민준", ""),
       "Gimminjun",
       "-",
       {"김민준: Last name" + latin + "\"Gimminjun\""}},
      // The ayn of علي is written as a half ring, which is left out.
      {"Arabic",
       Named("علي", "محمد"),
       "Ly",
       "Mhmd",
       {"محمد علي: Last name" + latin + "\"Ly\"", "محمد علي: First name" + latin + "\"Mhmd\""}},
      {"Hebrew",
       Named("כהן", "דוד"),
       "Khn",
       "Dwd",
       {"דוד כהן: Last name" + latin + "\"Khn\"", "דוד כהן: First name" + latin + "\"Dwd\""}},
      // Marks dropped from the last: ễ keeps its circumflex, ị and Á have none the code page
      // holds. A Latin name keeps its case.
      {"Vietnamese",
       Named("Nguyễn", "thị Ánh"),
       "Nguyên",
       "thi Anh",
       {"thị Ánh Nguyễn: Last name" + lacks + "\"Nguyên\"",
        "thị Ánh Nguyễn: First name" + lacks + "\"thi Anh\""}},
      {"Polish",
       Named("Żółkiewski", "Łukasz"),
       "Zólkiewski",
       "Lukasz",
       {"Łukasz Żółkiewski: Last name" + lacks + "\"Zólkiewski\"",
        "Łukasz Żółkiewski: First name" + lacks + "\"Lukasz\""}},
      {"Turkish",
       Named("Işık", "Şükrü"),
       "Isik",
       "Sükrü",
       {"Şükrü Işık: Last name" + lacks + "\"Isik\"",
        "Şükrü Işık: First name" + lacks + "\"Sükrü\""}},
      {"Nordic",
       Named("Ødegård", "Þórunn"),
       "Odegård",
       "Thórunn",
       {"Þórunn Ødegård: Last name" + lacks + "\"Odegård\"",
        "Þórunn Ødegård: First name" + lacks + "\"Thórunn\""}},
      {"Nordic, in the code page", Named("Ågren", "Ærling"), "Ågren", "Ærling", {}},
  };
  for (const NameCase& c : cases) {
    const FittedPerson person = FitContact(c.contact);
    EXPECT_EQ(Cp437ToUtf8(person.Item.Lastname.View()), c.last) << c.script;
    EXPECT_EQ(Cp437ToUtf8(person.Item.Firstname.View()), c.first) << c.script;
    EXPECT_EQ(person.Problems, c.lines) << c.script;
    EXPECT_FALSE(person.Unwritten) << c.script;
  }
}

// Other fields are written in Latin letters too, without capitals.
TEST_F(BookLetters, StreetOfAnotherScriptTakesNoCapitals) {
  Contact contact = Named("Petrov", "Ivan");
  contact[PersonField::kStreet] = "ул. Ленина 5";
  const FittedPerson person = FitContact(contact);
  EXPECT_EQ(person.Item.Street.View(), "ul. Lenina 5");
  EXPECT_EQ(person.Problems,
            std::vector<std::string>{"Ivan Petrov: Street written in Latin letters, stored as "
                                     "\"ul. Lenina 5\""});
}

// The card's phonetic names are read; a company's card takes none for its name.
TEST_F(BookLetters, PhoneticNamesOfACard) {
  const ReadResult read = ReadVCards(
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:山田;太郎;;;\r\nFN:山田 太郎\r\n"
      "X-PHONETIC-LAST-NAME:やまだ\r\nX-PHONETIC-FIRST-NAME:たろう\r\nEND:VCARD\r\n"
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:株式会社\r\nORG:株式会社\r\n"
      "X-PHONETIC-LAST-NAME:やまだ\r\nX-ABShowAs:COMPANY\r\nEND:VCARD\r\n");
  ASSERT_EQ(read.Contacts.size(), 2U);
  const DataItem person = FitContact(read.Contacts[0]).Item;
  EXPECT_EQ(person.Lastname.View(), "Yamada");
  EXPECT_EQ(person.Firstname.View(), "Tarou");
  EXPECT_EQ(FitContact(read.Contacts[1]).Item.Lastname.View(), "Zhu Sh\x8d Hu\x8d Sh\x8a");
}

// The book holds the card's fitted view, so a change of the phone in the book patches the TEL
// alone: the card keeps its Cyrillic N and FN byte for byte.
TEST_F(BookLetters, APatchedCardKeepsItsNamesOfAnotherScript) {
  const std::string names = "N:Петров;Иван;;;\r\nFN:Иван Петров\r\n";
  Result<std::vector<Card>> cards =
      ReadCards("BEGIN:VCARD\r\nVERSION:3.0\r\n" + names + "TEL;TYPE=HOME:111\r\nEND:VCARD\r\n");
  ASSERT_TRUE(cards && cards->size() == 1U) << cards.Why();
  Card& card = cards->front();
  DataItem item = FitContact(ContactOfCard(card)).Item;
  EXPECT_EQ(item.Firstname.View(), "Ivan");
  item.HomePhone.Assign("222");
  PatchCard(card, item);
  std::string out;
  AppendCard(out, card);
  EXPECT_EQ(out, "BEGIN:VCARD\r\nVERSION:3.0\r\n" + names + "TEL;TYPE=HOME:222\r\nEND:VCARD\r\n");
}

// Google's CSV gives the phonetic names in columns of their own.
TEST_F(BookLetters, PhoneticNamesOfAGoogleRow) {
  const ReadResult read = ReadCsv(
      "First Name,Last Name,Phonetic First Name,Phonetic Last Name\n太郎,山田,たろう,やまだ\n");
  ASSERT_EQ(read.Contacts.size(), 1U);
  EXPECT_EQ(read.Contacts[0].PhoneticLastname, "やまだ");
  const DataItem person = FitContact(read.Contacts[0]).Item;
  EXPECT_EQ(person.Lastname.View(), "Yamada");
  EXPECT_EQ(person.Firstname.View(), "Tarou");
  EXPECT_EQ(read.Notes, std::vector<std::string>{});  // no column is ignored
}

// Latin letters, with marks or without, and phonetic names in Latin letters never reach the
// transliterator, so they never load ICU; without one the letters of other scripts are "?"
// and the fitted person says so.
TEST(BookLettersWithout, TransliteratorIsAskedOnlyForOtherScripts) {
  CountingTransliterator counting;
  InstallTransliterator(&counting);
  for (const Contact& latin : {Named("Nguyễn", "Thị"), Named("Żółkiewski", "Łukasz"),
                               Named("王", "小明", "Wang", "Xiaoming"), Named("Ågren", "Σ µ")}) {
    EXPECT_FALSE(FitContact(latin).Unwritten);
  }
  EXPECT_EQ(counting.given, std::vector<std::string>{});
  const FittedPerson unwritten = FitContact(Named("Петров", "Ivan"));
  EXPECT_EQ(counting.given, std::vector<std::string>{"Петров"});
  EXPECT_TRUE(unwritten.Unwritten);
  EXPECT_EQ(unwritten.Item.Lastname.View(), "??????");
  EXPECT_EQ(unwritten.Problems,
            std::vector<std::string>{
                "Ivan Петров: Last name has letters code page 437 lacks, stored as \"??????\""});
  InstallTransliterator(nullptr);
}

// Gives as many letters as the text has bytes (none for a text shorter than `shortest`), and
// keeps how long each text was.
class EchoTransliterator final : public Transliterator {
 public:
  std::optional<std::string> ToLatin(std::string_view utf8) override {
    sizes.push_back(utf8.size());
    return std::string(utf8.size() < shortest ? 0 : utf8.size(), 'a');
  }
  std::vector<std::size_t> sizes;
  std::size_t shortest = 0;
};

// A note of a megabyte is written in Latin letters from its beginning, which fills the field.
TEST(BookLettersWithout, ALongTextIsWrittenFromItsBeginning) {
  EchoTransliterator echo;
  InstallTransliterator(&echo);
  std::string note;
  for (int i = 0; i < 100000; ++i) note += "Привет ";
  Contact contact = Named("Petrov", "Ivan");
  contact[PersonField::kMessage] = note;
  const FittedPerson person = FitContact(contact);
  ASSERT_EQ(echo.sizes.size(), 1U);
  EXPECT_LT(echo.sizes[0], 1000U);
  EXPECT_EQ(person.Item.Message.View(),
            std::string(FieldInfo(PersonField::kMessage).Capacity, 'a'));
  ASSERT_EQ(person.Problems.size(), 2U);
  EXPECT_TRUE(person.Problems[1].starts_with("Ivan Petrov: Message cut to ")) << person.Problems[1];
  // A beginning that gives too few letters is not enough: then the whole text is written.
  echo.shortest = note.size();
  const OutsideText whole = ToBookLetters(note, TextKind::kText, {}, 50);
  EXPECT_EQ(echo.sizes.size(), 3U);
  EXPECT_EQ(whole.Text.Bytes.size(), note.size());
  InstallTransliterator(nullptr);
}

// Letters with marks fall to the nearest letter of code page 437, the marks dropped from the
// last; letters without a decomposition come from Latin-ASCII.
TEST(BookLettersWithout, NearestLetters) {
  struct Case {
    char32_t letter;
    const char* nearest;  // UTF-8 of the code page 437 bytes, "" left out
  };
  const Case cases[] = {
      {U'ễ', "ê"},  {U'ș', "s"},  {U'ǘ', "ü"}, {U'ő', "o"},     {U'Ő', "O"},
      {U'Ǻ', "Å"},  {U'Ł', "L"},  {U'Ø', "O"}, {U'Đ', "D"},     {U'ı', "i"},
      {U'Þ', "Th"}, {U'Œ', "Oe"}, {U'ʿ', ""},  {U'\u0301', ""},
  };
  for (const Case& c : cases) {
    const std::optional<std::string_view> nearest = NearestBookLetters(c.letter);
    ASSERT_TRUE(nearest) << c.nearest;
    EXPECT_EQ(Cp437ToUtf8(*nearest), c.nearest);
  }
  // Marks written apart after their letter (as some Mac programs write them) are composed first.
  const OutsideText apart = ToBookLetters("Nguye\u0302\u0303n A\u030Ase");
  EXPECT_EQ(Cp437ToUtf8(apart.Text.Bytes), "Nguyên Åse");
  EXPECT_FALSE(apart.Text.Exact);
  EXPECT_TRUE(ToBookLetters("A\u030Ase").Text.Exact);
  EXPECT_FALSE(NearestBookLetters(U'€'));
  EXPECT_FALSE(NearestBookLetters(U'Ж'));
  EXPECT_TRUE(IsOtherScript(U'Ж') && IsOtherScript(U'山') && IsOtherScript(U'김'));
  EXPECT_FALSE(IsOtherScript(U'ễ') || IsOtherScript(U'a') || IsOtherScript(U'€'));
}

}  // namespace
}  // namespace kinfolio::exchange
