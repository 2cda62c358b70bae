#pragma once
// Dialling a number that a list shows: the platform opens "telprompt://" with the number
// (the system asks before it calls). The address is made only from what a dial pad can
// type, so a number text from the school or the map service cannot make it any other
// address.
#include <string>

namespace campus {

// The characters of a phone text that a dial pad has: digits, "+", "*", "#", "-" and ",";
// everything else is dropped.
std::string dialString(const std::string& phone);

// Opens "telprompt://" with the dial string when there is one and the platform can open
// such an address; whether it was opened.
bool dial(const std::string& phone);

}  // namespace campus
