// Whose a name is: the first token to send under any case of its letters takes it; a game that
// sent one token to every server proves the names of that token once, as it first sends the
// token of its own for this server.
#pragma once

#include <string>

#include "server/store.h"

enum class NameCheck {
    OURS,       // the token holds the name (just claimed, or moved to it from the old token)
    TAKEN,      // another token holds it
    NO_MEMORY,  // the token could not be hashed
};

// Checks name and token (and the old token, "" when none was sent) against the store; shown gets
// the name as first written. The old token is tried only when the token does not match, and
// when it matches the name's hash is replaced by the token's: the old token holds it no more.
NameCheck CheckName(Store& store, const std::string& name, const std::string& token, const std::string& old_token,
                    const std::string& date, std::string& shown);
