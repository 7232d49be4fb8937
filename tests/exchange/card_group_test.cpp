/*
 * Checks how group cards are recognised and how groups are joined and left, working on cards
 * parsed from literal vCard text. Changes are made on the parsed card, which is then written out
 * again, so comparing whole strings also catches harm to lines that should not have moved.
 */
#include "exchange/card_group.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "exchange/card.h"

namespace kinfolio::exchange {
namespace {

Card Read(const std::string& text) {
  Result<std::vector<Card>> cards = ReadCards(text);
  EXPECT_TRUE(cards && cards->size() == 1) << text;
  // A failed parse gives an empty card, so the test goes on to report its other checks instead of
  // calling front() on nothing.
  return cards && !cards->empty() ? cards->front() : Card{};
}

std::string Written(const Card& card) {
  std::string out;
  AppendCard(out, card);
  return out;
}

// Group cards in the forms phones write them; a company card and a person's card are none.
TEST(CardGroup, TellsGroupCardsAndTheirMembers) {
  const Card apple = Read(
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Family\r\nX-ADDRESSBOOKSERVER-KIND:GROUP\r\n"
      "X-ADDRESSBOOKSERVER-MEMBER:urn:uuid:AB-1\r\nX-ADDRESSBOOKSERVER-MEMBER:cd-2\r\nEND:"
      "VCARD\r\n");
  EXPECT_TRUE(IsGroupCard(apple));
  EXPECT_EQ(GroupNameOf(apple), "Family");
  // Members compare without the urn:uuid: prefix and in lower case: "urn:uuid:AB-1" gives "ab-1".
  EXPECT_EQ(GroupMembers(apple), (std::vector<std::string>{"ab-1", "cd-2"}));
  const Card v4 = Read("BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nFN: Friends \r\nEND:VCARD\r\n");
  EXPECT_TRUE(IsGroupCard(v4));
  EXPECT_EQ(GroupNameOf(v4), "Friends");
  for (const std::string kind : {"KIND:org", "KIND:individual", "X-ABSHOWAS:COMPANY"}) {
    EXPECT_FALSE(
        IsGroupCard(Read("BEGIN:VCARD\r\nVERSION:4.0\r\n" + kind + "\r\nFN:Acme\r\nEND:VCARD\r\n")))
        << kind;
  }
  EXPECT_EQ(GroupKey("  FaMily "), GroupKey("family"));
  EXPECT_EQ(GroupKey("Família"), GroupKey("FAMILIA"));
  EXPECT_NE(GroupKey("Семья"), GroupKey("Друзья"));
}

// Joining and leaving change the group's value or member line only; every other line keeps its
// bytes, an escaped comma among them.
TEST(CardGroup, JoinsAndLeavesInEachForm) {
  const std::string person =
      "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nCATEGORIES:a\\,b,family,Work\r\n"
      "NOTE:x\r\nEND:VCARD\r\n";
  Card card = Read(person);
  EXPECT_EQ(CategoriesOf(card), (std::vector<std::string>{"a,b", "family", "Work"}));
  // "family" is already there, and a name differing only in case is not added twice.
  EXPECT_FALSE(AddCategory(card, "FAMILY"));
  EXPECT_TRUE(RemoveCategory(card, "Family"));
  EXPECT_EQ(Written(card),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee;Ann\r\nCATEGORIES:a\\,b,Work\r\nNOTE:x\r\n"
            "END:VCARD\r\n");
  // The comma belongs to the name; it must come back as one category, not two.
  EXPECT_TRUE(AddCategory(card, "Kin, near"));
  EXPECT_EQ(CategoriesOf(card), (std::vector<std::string>{"a,b", "Work", "Kin, near"}));
  // When the last category goes, its whole line goes; joining again puts a new line before END,
  // not in the old place.
  Card alone = Read("BEGIN:VCARD\r\nVERSION:3.0\r\nCATEGORIES:Family\r\nN:Lee\r\nEND:VCARD\r\n");
  EXPECT_TRUE(RemoveCategory(alone, "family"));
  EXPECT_EQ(Written(alone), "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee\r\nEND:VCARD\r\n");
  EXPECT_TRUE(AddCategory(alone, "Family"));
  EXPECT_EQ(Written(alone),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Lee\r\nCATEGORIES:Family\r\nEND:VCARD\r\n");

  Card v4 = Read("BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nFN:Friends\r\nEND:VCARD\r\n");
  EXPECT_TRUE(AddMember(v4, "u-1"));
  // This is the same member as "u-1" once prefix and case are set aside.
  EXPECT_FALSE(AddMember(v4, "urn:uuid:U-1"));
  EXPECT_EQ(Written(v4),
            "BEGIN:VCARD\r\nVERSION:4.0\r\nKIND:group\r\nFN:Friends\r\nMEMBER:urn:uuid:u-1\r\n"
            "END:VCARD\r\n");
  EXPECT_TRUE(RemoveMember(v4, "U-1"));
  EXPECT_FALSE(RemoveMember(v4, "u-1"));
  EXPECT_TRUE(GroupMembers(v4).empty());
}

}  // namespace
}  // namespace kinfolio::exchange
