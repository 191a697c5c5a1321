#pragma once

#include <cstdint>
#include <string>

#include "QorSysLib.h"

// The conversions of a Variant that the Visual Basic-style routines build on. Each raises
// VariantError where the value has no meaning as the target.

// The whole number a value stands for in integer arithmetic: integers as they are, booleans as
// -1 and 0, empty as 0, reals rounded half to even, texts read as number texts.
std::int64_t VariantToInteger(const Variant& value);
// Integers and reals are true when not 0; texts "True"/"False" in any case, or a number text.
bool VariantToBoolean(const Variant& value);
// Integers as decimal digits, texts as themselves, booleans as "True"/"False", reals with up to
// 15 significant digits and a decimal comma, dates as dd/mm/yyyy [hh:mm:ss], empty and null as
// the empty text.
std::string VariantToText(const Variant& value);
