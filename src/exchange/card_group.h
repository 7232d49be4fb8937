#pragma once
// The groups of a vCard folder, in the two forms phones write them: a group card (vCard 4.0
// KIND:group with MEMBER lines, or Apple's 3.0 X-ADDRESSBOOKSERVER-KIND:group with
// X-ADDRESSBOOKSERVER-MEMBER lines, each "urn:uuid:" and the member's UID), and the CATEGORIES
// values a person's card carries (Google's and Nextcloud's form).

#include <string>
#include <string_view>
#include <vector>

#include "exchange/card.h"

namespace kinfolio::exchange {

// True for a group card: it stands for a group of people, never for a person.
bool IsGroupCard(const Card& card);

// A group's name as groups are compared: blanks at either end dropped, letters folded as SEARCH
// folds them (case and accents aside) where code page 437 holds them all, else ASCII case aside.
std::string GroupKey(std::string_view name);

// The group card's name (its FN, else the first part of its N), as UTF-8.
std::string GroupNameOf(const Card& card);

// The UIDs of the group card's members, as its member lines give them.
std::vector<std::string> GroupMembers(const Card& card);

// The card's CATEGORIES values, unescaped, in order.
std::vector<std::string> CategoriesOf(const Card& card);

// The card with the group `name` among its CATEGORIES values (added to its first CATEGORIES
// line, or a new line before END:VCARD), or without it (every value of that name taken out, a
// line left empty removed). True when the card changed.
bool AddCategory(Card& card, std::string_view name);
bool RemoveCategory(Card& card, std::string_view name);

// The group card with the member of UID `uid` ("urn:uuid:" added), in the form its kind line
// uses, or without it (every member line of that UID, "urn:uuid:" and case aside). True when the
bool AddMember(Card& group, std::string_view uid);
bool RemoveMember(Card& group, std::string_view uid);

}  // namespace kinfolio::exchange
