#pragma once

#include <stdexcept>
#include <string>

/// Base of every error the engine and the file layers raise. what() is the text shown to the
/// user; the application's error handler adds a full stop when the text has none.
class EQelError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

/// A floating-point fault: the engine never lets a division by zero, an invalid operation or an
/// overflow pass silently, and raises this with the fault's name instead.
class EMathError : public EQelError
{
public:
    using EQelError::EQelError;
};

inline constexpr const char* kDivisionByZero = "Floating point division by zero";
inline constexpr const char* kInvalidOperation = "Invalid floating point operation";
inline constexpr const char* kOverflow = "Floating point overflow";

/// A time-value-of-money computation that has no finite result. The text is the computation's
/// name ("PresentValue", "InterestRate", ...).
class EFinanceError : public EQelError
{
public:
    using EQelError::EQelError;
};
