/*
 * Pins down two steps of reading phone numbers: PhoneKindOfLabel turns a free-text label into a
 * kind, and ChoosePhones picks at most one home and one work number from a list of numbers with
 * kinds. Both tests run over tables, and a failure prints the case or label it came from.
 */
#include "exchange/phones.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kinfolio::exchange {
namespace {

using enum PhoneKind;

TEST(ChoosePhones, HomeAndWorkFromTheLabelledNumbers) {
  struct Case {
    const char* what;
    std::vector<LabelledPhone> phones;
    const char* home;
    const char* work;
  };
  // The third value of a phone marks it as preferred: without a home number, "4" wins over the
  // mobile "3" listed before it, and "3" is dropped because "2" already fills work. A spare mobile
  // may fill an empty work number, but a spare unlabelled number, fax or pager leaves it empty.
  const Case cases[] = {
      {"home and work", {{"1", kHome}, {"2", kWork}}, "1", "2"},
      {"a mobile beside a home number goes to work", {{"1", kHome}, {"3", kMobile}}, "1", "3"},
      {"a mobile alone is the home number", {{"3", kMobile}}, "3", ""},
      {"a fax before the voice number is passed over",
       {{"9", kFax}, {"1", kHome}, {"8", kPager}},
       "1",
       ""},
      {"faxes and pagers only", {{"9", kFax}, {"8", kPager}}, "", ""},
      {"without home: the preferred one of the others",
       {{"3", kMobile}, {"4", kOther, true}, {"2", kWork}},
       "4",
       "2"},
      {"without home: the mobile before a number without a label",
       {{"4", kOther}, {"3", kMobile}},
       "3",
       ""},
      {"a number without a label", {{"4", kOther}}, "4", ""},
      {"two mobiles without home or work", {{"3", kMobile}, {"5", kMobile}}, "3", "5"},
      {"the first of each kind",
       {{"1", kHome}, {"6", kHome}, {"2", kWork}, {"7", kWork}},
       "1",
       "2"},
      {"an empty number is no number", {{"", kHome}, {"3", kMobile}}, "3", ""},
      {"nothing", {}, "", ""},
  };
  for (const Case& c : cases) {
    const ChosenPhones chosen = ChoosePhones(c.phones);
    EXPECT_EQ(chosen.Home, c.home) << c.what;
    EXPECT_EQ(chosen.Work, c.work) << c.what;
  }
}

TEST(PhoneKindOfLabel, ReadsTheLabelsProgramsWrite) {
  // Some labels hold two words, so precedence matters: fax beats home and work ("Work Fax" is
  // kFax), and office beats home ("Home Office" is kWork). Unknown and empty labels fall to
  // kOther.
  const std::pair<const char*, PhoneKind> cases[] = {
      {"Office", kWork},         {"WORK", kWork},
      {"Business", kWork},       {"_$!<Work>!$_", kWork},
      {"Home Office", kWork},    {"_$!<Home>!$_", kHome},
      {"home", kHome},           {"_$!<Mobile>!$_", kMobile},
      {"iPhone", kMobile},       {"Cell", kMobile},
      {"_$!<HomeFAX>!$_", kFax}, {"Work Fax", kFax},
      {"_$!<Pager>!$_", kPager}, {"_$!<Main>!$_", kOther},
      {"Oma", kOther},           {"", kOther},
  };
  for (const auto& [label, kind] : cases) EXPECT_EQ(PhoneKindOfLabel(label), kind) << label;
}

}  // namespace
}  // namespace kinfolio::exchange
