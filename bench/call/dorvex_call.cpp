/*
 * Runs one measured call between two headless Dorvex phones, with the callee answering on its own.
 * Their commands and output checks are mapped onto a CallDriver, and both phones are told to quit
 * after measureCall returns.
 */
#include "call_sides.h"
#include "headless/headless_process.h"
#include "interop/process_usage.h"

namespace {

HeadlessSetup phoneSetup(const CallPlan& plan, bool answers) {
    HeadlessSetup setup;
    // Each phone plays the plan's speech file as its microphone and records what it hears to
    // heard.wav under @HOME@.
    setup.arguments = {"--audio", "file:" + plan.speech.string() + ",@HOME@/heard.wav"};
    if (answers) setup.arguments.push_back("--auto-answer");
    setup.lifetime = plan.length + std::chrono::seconds(60);
    return setup;
}

} // namespace

CallFigures dorvexCall(const CallPlan& plan) {
    HeadlessProcess callee(phoneSetup(plan, true));
    HeadlessProcess caller(phoneSetup(plan, false));
    CallDriver driver;
    // This is set before the ready check, so a start failure also carries both phones' output.
    driver.diagnosis = [&] {
        return "--- caller ---\n" + caller.output() + caller.errors() + "\n--- callee ---\n" +
               callee.output() + callee.errors();
    };
    if (!caller.ready() || !callee.ready()) {
        CallFigures figures;
        figures.failure = "the headless phone did not start\n" + driver.diagnosis();
        return figures;
    }
    // Each poll counts "call connected" in that phone's output and captures the phone by
    // reference.
    auto connected = [](HeadlessProcess& p) { return [&p] { return p.occurrences("call connected") > 0; }; };
    driver.caller = processUsingFolder("dorvex", caller.folder());
    driver.callee = processUsingFolder("dorvex", callee.folder());
    driver.dial = [&] { return caller.command("dial " + callee.uri()); };
    driver.callerConnected = connected(caller);
    driver.calleeConnected = connected(callee);
    driver.hangUp = [&] {
        caller.command("hangup");
        // Waiting up to 5 s for the callee's disconnect lets the call end before both phones are
        // told to quit.
        callee.waitFor("call disconnected", std::chrono::seconds(5));
    };
    CallFigures figures = measureCall(driver, plan.length);
    caller.quit();
    callee.quit();
    return figures;
}
