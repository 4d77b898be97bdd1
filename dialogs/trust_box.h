#pragma once

#include "platform/network/trust_prompt.h"

// The program's question about a print server's certificate that is not trusted: what changed,
// the fingerprints and dates of the certificate trusted until now and of the one presented, and
// whether to trust the new one. Asked in a modal box; true when the user trusts it.
bool AskTrustInBox(const network::TrustQuestion& question);
