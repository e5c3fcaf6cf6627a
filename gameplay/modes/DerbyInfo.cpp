#include "gameplay/modes/DerbyInfo.h"

// The kill's rewards and the leader mark come with the derby's kill ledger.
void DerbyInfo::AddScore() {}
