#pragma once
// The command line of the export and import commands, which the transfer mode runs: the book as
// vCard, CSV or iCalendar on standard output, and people of a vCard or CSV file added to the book.

#include <span>
#include <string_view>

namespace kinfolio {

// True when the arguments ask for an export or an import (a word beginning with --export,
// --import or --dry-run).
bool IsExchangeCommand(std::span<const std::string_view> arguments);

// Runs the export or import the arguments ask for: --export=vcard|csv|ics [/F<file>], or
// --import=vcard|csv FILE [/F<file>] [--dry-run]. A refused command line shows the usage text
// and ends with exit status 2; every other failure ends with one line on standard error and exit
// status 1, the book as it was.
void RunExchangeCommand(std::span<const std::string_view> arguments);

}  // namespace kinfolio
