#pragma once
// The database functions a credit runs on PostgreSQL: m3_credit (one credit in one statement) and
// m3_credits (a group of them). Created or replaced at every start, in the schema's transaction.
#include <vector>

namespace Server {

/// The CREATE OR REPLACE FUNCTION statements, in the order they are run.
std::vector<const char*> PostgresCreditFunctions();

}  // namespace Server
