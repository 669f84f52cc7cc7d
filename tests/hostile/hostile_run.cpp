/*
 * Derives a run's controller address, default arguments and expected URLs from one number n, so
 * that they agree.
 */
#include "hostile_run.h"

namespace hostile {

// n may be at most 55, which gives 127.0.0.255.
std::string address(int n) { return "127.0.0." + std::to_string(200 + n); }

std::vector<std::string> registerArgs(const std::string& controller) {
  return {"instance", "register", "-H", "web1", "-C", controller, "-t", "tar", "-c", "-f", "daily"};
}

// Non-empty args pass unchanged, so they must name address(n) themselves to reach this controller.
Outcome runAgainst(int n, Routine routine, const std::vector<std::string>& args,
                   const std::map<std::string, std::string>& extra) {
  return testsupport::runAgainst(address(n), std::move(routine),
                                 args.empty() ? registerArgs(address(n)) : args, extra);
}

// web1 must match the -H value in registerArgs.
std::string instanceUrl(int n) { return "http://" + address(n) + ":8000/instance/?hostname=web1"; }
std::string policyUrl(int n) { return "http://" + address(n) + ":8000/policy/"; }

}  // namespace hostile
