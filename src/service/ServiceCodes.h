#pragma once

// Result codes of every answer of the service ("code").
namespace ServiceCode {
enum : int
{
    Ok = 0,
    BadRequest = 1,
    WrongLogin = 2,
    NotAuthenticated = 3,
    Forbidden = 4,
    NotFound = 5,
    Exists = 6,
    WrongAnswer = 7,
    TooManyAttempts = 8,
};
} // namespace ServiceCode
