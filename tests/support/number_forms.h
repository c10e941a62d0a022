// Numbers in unit tests: building work registers from digit strings or typed
// numbers, and writing work registers and records back as text in the
// number model, "0" for zero and otherwise "[-]0.DIGITSeEXPONENT" for the
// value 0.DIGITS x 10^EXPONENT. One builder and one form for every test.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "arith/number.h"

// --- building ---------------------------------------------------------------

// Parses a typed number into W0 through number entry at the current
// precision; false when it is refused (the message went to the console).
bool enter_w0(const std::string &typed);

// The operands of a two-place routine through number entry: y into W1, then
// x into W0; false when either is refused.
bool enter_operands(const std::string &y, const std::string &x);

// Pushes a typed number as the new top of the stack through number entry,
// of any length (a typed line holds at most 254 characters); false when it
// is refused or the stack cannot grow.
bool push_number(const std::string &typed);

// sign x 0.DIGITS x 10^exponent exactly as given, every other position zero:
// no normalising and no cut to work_digits, so a register can be made longer
// than work_digits (as a record stored at a higher precision loads) or with
// leading and trailing zeros.
WorkRegister make_register(const std::string &digits, int32_t exponent, int16_t sign = sign_plus);
// The same into W_k.
void set_register(int k, const std::string &digits, int32_t exponent, int16_t sign = sign_plus);

// --- forms --------------------------------------------------------------------

// Every digit position a work register uses, trailing zeros included; "0"
// for a count of 0 with the zero sign, "0 with sign X" for any other sign.
std::string register_form(const WorkRegister &w);
std::string register_form(int k);

// W_k cut to `precision` digits, trailing zeros dropped, as a store keeps it.
std::string stored_form(int k);

// The digits W_k uses, without sign or exponent.
std::string digits_of(int k);

// The first n digit positions of W_k, in use or not.
std::string digit_positions(int k, int n);

// A record's number with every stored digit; a zero stored with a non-zero
// exponent or sign, or an unknown sign, shows as such.
std::string record_form(const uint8_t *record);
// Stack entry i (0 is the bottom) as record_form gives it.
std::string stack_record_form(int32_t i);

// The stored form a typed number takes at the current precision (through W0);
// "refused: MESSAGE" when number entry refuses it.
std::string stored_of(const std::string &typed);

// The top of the stack loaded into W0, in stored form; "(empty)" for an empty stack.
std::string top_stored();

// Every stack entry from the bottom, loaded into W0, in stored form.
std::vector<std::string> stack_snapshot();
