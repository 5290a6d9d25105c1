/*
 * Runs one measured call between two freshly started baresip instances. They share one option set
 * in which only the user name differs. Their dial, hangup and log checks are wired into a
 * CallDriver for measureCall.
 */
#include "call_sides.h"
#include "interop/process_usage.h"
#include "peers/baresip.h"

CallFigures baresipCall(const CallPlan& plan) {
    peers::BaresipOptions options;
    options.codecs = {"PCMU"};
    options.source = plan.speech;
    // Each instance lives for the call length plus a minute, leaving time for setup and hangup.
    options.lifetime = plan.length + std::chrono::seconds(60);
    options.user = "callee";
    auto callee = peers::Baresip::start(options);
    options.user = "caller";
    auto caller = peers::Baresip::start(options);
    if (!caller || !callee) {
        CallFigures figures;
        figures.failure = "baresip did not start";
        return figures;
    }
    // Makes a poll that searches the instance's whole log for the established report. It captures
    // the instance by reference, so caller and callee must outlive measureCall.
    auto established = [](peers::Baresip& b) {
        return [&b] { return b.log().find("Call established") != std::string::npos; };
    };
    CallDriver driver;
    // Each process is found by the home folder of its own instance.
    driver.caller = processUsingFolder("baresip", caller->peer().home().path());
    driver.callee = processUsingFolder("baresip", callee->peer().home().path());
    driver.dial = [&] {
        return caller->command("dial", callee->uri()).find("\"ok\":true") != std::string::npos;
    };
    driver.callerConnected = established(*caller);
    driver.calleeConnected = established(*callee);
    driver.hangUp = [&] { caller->command("hangup"); };
    driver.diagnosis = [&] {
        return "--- caller ---\n" + caller->log() + "\n--- callee ---\n" + callee->log();
    };
    return measureCall(driver, plan.length);
}
