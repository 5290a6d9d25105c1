// Branches and Call-IDs made on several threads at once: each thread's values stay its own.
#include "transaction/sip_branch.h"

#include <gtest/gtest.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace {

// Four threads each make 500 branches and 500 Call-IDs with the same arguments; each thread writes
// only its own vector, so the vectors need no lock.
TEST(SipBranchThreads, ConcurrentGeneratorsGiveDistinctWholeValues) {
    constexpr int kThreads = 4;
    constexpr int kEach = 500;
    std::vector<std::vector<std::string>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kEach; ++i) {
                made[t].push_back(sipTxBranchGen(nullptr));
                made[t].push_back(sipCallIDGen("h", "127.0.0.1"));
            }
        });
    }
    // Joining before reading makes every thread's values visible here.
    for (std::thread& thread : threads)
        thread.join();
    std::set<std::string> all;
    for (const auto& list : made) {
        for (const std::string& value : list) {
            // Length 38 is the Call-ID for host "h": 32 digits, four dashes, @ and h.
            EXPECT_TRUE(value.size() == SIP_BRANCH_LEN || value.size() == 38) << value;
            // A torn value fails the length check, and a value repeated across threads fails the
            // insertion.
            EXPECT_TRUE(all.insert(value).second) << value;
        }
    }
}

} // namespace
