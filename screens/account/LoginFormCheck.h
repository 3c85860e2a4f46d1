#pragma once
// The one check of the sign-in and registration forms before they send. The checks run in this
// order and the first that fails decides (messages localised):
//
//   1  a required field is empty          "Please fill in all fields"
//   2  the password is shorter than 5     "The password must have at least %@ characters" (with 5)
//      characters (not bytes)
//   3  the e-mail holds no "@"            "Invalid email"
//   4  the e-mail holds no "."            "Invalid email"
//   5  the network cannot be reached      "Something wrong happened!!! Please try again"
//      (platform::NetworkState)
//
// A failure shows an alert titled "Error" with the message and the button "Ok", no delegate; the
// form stays open (and so does the onboarding around it) and sends nothing: a request that could
// not reach the service must not close the form and then be taken for a wrong password.
//
// Main thread only (the alert). Nothing here throws but std::bad_alloc.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

class LoginFormCheck {
public:
    LoginFormCheck() = delete;

    static constexpr std::size_t kMinimumPasswordLength = 5;

    // The message of the first check that fails; none when the input passes. `required` holds every
    // required field's text, the e-mail and the password among them.
    static std::optional<std::string> failure(const std::vector<std::string>& required,
                                              const std::string& email, const std::string& password);
    // Shows the failure's alert; answers whether the input passed.
    static bool passes(const std::vector<std::string>& required, const std::string& email,
                       const std::string& password);
};
