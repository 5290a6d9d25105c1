// The measured operations, each working through 20 ms of audio per step: 160 samples of G.711, or
// two G.729 frames, through our functions or through bcg729 directly.
#pragma once

#include <memory>
#include <string>
#include <vector>

class CodecCase {
  public:
    virtual ~CodecCase() = default;
    // Codes the next 20 ms of the test signal.
    virtual void step() = 0;
};

struct CodecCaseInfo {
    const char* name;
    // Name of the case this one is compared with; null when it stands alone.
    const char* reference;
    std::unique_ptr<CodecCase> (*make)();
};

const std::vector<CodecCaseInfo>& codecCases();
const CodecCaseInfo* codecCaseFind(const std::string& name);
