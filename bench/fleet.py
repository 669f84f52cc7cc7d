#!/usr/bin/env python3
"""The fleet run of make bench: many registrations at once against the development controller
shedding load.

500 registrations are started within one second against the development controller admitting
50 a second, so that 10 s is the floor for all of them. The processes are forked beforehand and
let through one every 2 ms (a bounded pace: the machine has two cores); the start is measured by
the hosts' first attempts, which a busy machine spreads beyond the second. Each hov retries
within HOV_RETRY_MAX_TIME and ends within HOV_MAX_TIME.
From the controller's log it reports the time until all are registered, the attempts made, the
attempts per registration and the largest number of attempts in any 100 ms after the first
wave, and draws attempts and admissions over time with gnuplot.

An attempt is an instance request, admitted (200) or shed (503): that is the request the
controller admits or sheds; a policy request always passes and is counted apart.

Usage: bench/fleet.py HOV DEVCONTROLLER OUTPUT_DIR
"""
import os
import re
import resource
import signal
import subprocess
import sys
import tempfile
import time

FLEET = 500
ADMIT_PER_SECOND = 50
LAUNCH_SECONDS = 1.0
ADDRESS = "127.0.0.79"  # an address of its own, apart from the demo and the other bench runs
SETTINGS = {"HOV_RETRY_MAX_TIME": "60", "HOV_MAX_TIME": "90"}
GUARD_SECONDS = 120  # every hov ends within HOV_MAX_TIME; this guards the bench itself
BIN = 0.1  # seconds, for the burst figure and the picture

# "devcontroller: 12.345 127.0.0.1:40000 POST /instance/?hostname=fleet7 -> 503 Retry-After: 2"
LINE = re.compile(
    r"^devcontroller: (\d+\.\d+) \S+ POST (/instance/\?hostname=(\S*)|/policy/) -> (\d+)")


def raise_priority(pid):
    """Puts a process ahead of the fleet's, where allowed (as root): the controller stands for
    a machine of its own, and the gatekeeper must keep its pace while the processes it lets
    through start. Without it, each process let through would take the core from them."""
    try:
        os.setpriority(os.PRIO_PROCESS, pid, -10)
    except PermissionError:
        pass


def start_controller(controller, log_path):
    log = open(log_path, "w")
    process = subprocess.Popen(
        [controller, "--listen", ADDRESS, "--port", "8000", "--admit-rate", str(ADMIT_PER_SECOND)],
        stdout=subprocess.DEVNULL, stderr=log)
    # Its threads, made later, inherit the priority.
    raise_priority(process.pid)
    deadline = time.monotonic() + 10
    while time.monotonic() < deadline:
        with open(log_path) as text:
            if "listening on" in text.read():
                return process
        if process.poll() is not None:
            break
        time.sleep(0.02)
    process.kill()
    sys.exit("bench: the development controller did not start:\n" + open(log_path).read())


def prepare(hov, scratch):
    """Forks the fleet's processes, each waiting at a gate of its own (a pipe) to become its hov.

    Starting a process takes this machine several milliseconds, most of it waiting, one after
    the other: 500 started one by one would take seconds. Forked beforehand, the processes
    only have to become hov once let through, and they do so side by side. (One gate for all
    would wake every waiting process at each one let through.)
    Returns the process ids and the gates' writing ends."""
    environment = dict(os.environ, **SETTINGS)
    # Two descriptors a process while forking, one kept for each afterwards.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    if soft != resource.RLIM_INFINITY and soft < 2 * FLEET + 64:
        resource.setrlimit(resource.RLIMIT_NOFILE, (min(hard, 4 * FLEET), hard))
    fleet, gates = [], []
    for number in range(FLEET):
        gate, opener = os.pipe()
        pid = os.fork()
        if pid == 0:
            try:
                for other in gates:
                    os.close(other)
                os.close(opener)
                null = os.open(os.devnull, os.O_RDWR)
                errors = os.open(os.path.join(scratch, "fleet%03d.err" % number),
                                 os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644)
                os.dup2(null, 0)
                os.dup2(null, 1)
                os.dup2(errors, 2)
                # A byte lets the process through; the gate closed unopened stops it.
                if os.read(gate, 1):
                    os.close(gate)
                    os.execve(hov, [hov, "instance", "register", "-H", "fleet%03d" % number,
                                    "-C", ADDRESS, "-t", "tar", "-c", "-f", "0 2 * * *"],
                              environment)
            finally:
                os._exit(127)
        os.close(gate)
        fleet.append(pid)
        gates.append(opener)
    return fleet, gates


def release(gates):
    """Lets the fleet through its gates at a fixed pace within LAUNCH_SECONDS; returns the time
    it took."""
    raise_priority(0)
    start = time.monotonic()
    for number, opener in enumerate(gates):
        # Keep to the pace: each one waits for its moment, so a late one does not make the
        # next ones bunch up behind it.
        delay = start + number * LAUNCH_SECONDS / FLEET - time.monotonic()
        if delay > 0:
            time.sleep(delay)
        os.write(opener, b"x")
        os.close(opener)
    return time.monotonic() - start


def wait_for(fleet, scratch):
    """The failures of the fleet's runs, each with the last line the run wrote."""
    deadline = time.monotonic() + GUARD_SECONDS
    statuses = {}
    while len(statuses) < len(fleet) and time.monotonic() < deadline:
        for number, pid in enumerate(fleet):
            if number not in statuses:
                done, status = os.waitpid(pid, os.WNOHANG)
                if done:
                    statuses[number] = os.waitstatus_to_exitcode(status)
        time.sleep(0.1)
    failures = []
    for number, pid in enumerate(fleet):
        if number not in statuses:
            os.kill(pid, signal.SIGKILL)
            statuses[number] = os.waitstatus_to_exitcode(os.waitpid(pid, 0)[1])
        if statuses[number] != 0:
            with open(os.path.join(scratch, "fleet%03d.err" % number)) as errors:
                text = errors.read().strip()
            failures.append(text.splitlines()[-1] if text else "status %d" % statuses[number])
    return failures


def read_log(path):
    """Times (controller seconds) of attempts, admissions, registered policies, and of each
    host's first attempt."""
    attempts, admissions, registered, first = [], [], [], {}
    with open(path) as log:
        for line in log:
            match = LINE.match(line)
            if not match:
                continue
            at, host, status = float(match[1]), match[3], int(match[4])
            if host is not None:
                attempts.append(at)
                first.setdefault(host, at)
                if status == 200:
                    admissions.append(at)
            elif status == 200:
                registered.append(at)
    return attempts, admissions, registered, list(first.values())


def largest_in_window(times, width):
    largest, first = 0, 0
    for last in range(len(times)):
        while times[last] - times[first] >= width:
            first += 1
        largest = max(largest, last - first + 1)
    return largest


def draw(output_dir, origin, first_wave, attempts, admissions, registered):
    """Attempts and admissions per 100 ms, and the registrations done, as a PNG."""
    end = max(attempts + registered) - origin
    bins = int(end / BIN) + 1
    counts = [[0, 0] for _ in range(bins)]
    for at in attempts:
        counts[int((at - origin) / BIN)][0] += 1
    for at in admissions:
        counts[int((at - origin) / BIN)][1] += 1
    done = sorted(at - origin for at in registered)
    data = os.path.join(output_dir, "fleet.dat")
    with open(data, "w") as out:
        out.write("# start_s attempts admissions registered_so_far\n")
        finished = 0
        for index, (tried, admitted) in enumerate(counts):
            while finished < len(done) and done[finished] < (index + 1) * BIN:
                finished += 1
            out.write("%.1f %d %d %d\n" % (index * BIN, tried, admitted, finished))
    picture = os.path.join(output_dir, "fleet.png")
    floor = FLEET / ADMIT_PER_SECOND
    script = f"""
set terminal pngcairo size 1100,600
set output '{picture}'
set title "{FLEET} registrations started within {first_wave:.2f} s, \\
controller admitting {ADMIT_PER_SECOND}/s"
set xrange [0:{max(end, 1.5 * floor) + 1:.0f}]
set key outside top center horizontal
set arrow from {floor:g}, graph 0 to {floor:g}, graph 1 nohead dt 2 lc rgb 'black'
set label 'floor' at {floor:g}, graph 0.97 offset 0.5, 0
set arrow from {1.5 * floor:g}, graph 0 to {1.5 * floor:g}, graph 1 nohead dt 2 lc rgb 'red'
set label '1.5x floor' at {1.5 * floor:g}, graph 0.97 offset 0.5, 0
set xlabel 'seconds since the first attempt'
set ylabel 'requests per 100 ms'
set y2label 'registrations done'
set y2tics
set ytics nomirror
set style fill solid 0.6 noborder
set boxwidth {BIN} absolute
plot '{data}' using ($1+{BIN / 2}):2 with boxes lc rgb '#d95f02' \\
       title 'attempts (instance requests)', \\
     '' using ($1+{BIN / 2}):3 with boxes lc rgb '#1b9e77' title 'admissions', \\
     '' using ($1+{BIN}):4 axes x1y2 with lines lw 2 lc rgb '#7570b3' title 'registrations done'
"""
    subprocess.run(["gnuplot"], input=script, text=True, check=True)
    return picture


def verdict(met):
    return "met" if met else "MISSED"


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__.split("\n\n")[-1].strip())
    hov, controller, output_dir = sys.argv[1:]
    os.makedirs(output_dir, exist_ok=True)
    with tempfile.TemporaryDirectory() as scratch:
        log_path = os.path.join(output_dir, "fleet-controller.log")
        controller_process = start_controller(controller, log_path)
        try:
            fleet, gates = prepare(hov, scratch)
            launch_time = release(gates)
            failures = wait_for(fleet, scratch)
        finally:
            controller_process.terminate()
            controller_process.wait()

    attempts, admissions, registered, first_attempts = read_log(log_path)
    if not attempts:
        sys.exit("bench: the controller saw no attempt")
    origin = attempts[0]
    floor = FLEET / ADMIT_PER_SECOND
    registered_all = len(registered) >= FLEET and not failures
    until_all = (max(registered) - origin) if registered else float("nan")
    per_registration = len(attempts) / FLEET
    # The first wave ends with the last host's first attempt: the fleet is started by then.
    first_wave = max(first_attempts) - origin
    burst = largest_in_window([at for at in attempts if at > origin + first_wave], BIN)
    burst_limit = ADMIT_PER_SECOND // 2
    picture = draw(output_dir, origin, first_wave, attempts, admissions, registered)

    print(f"fleet     {FLEET} registrations against a controller admitting {ADMIT_PER_SECOND}/s "
          f"(floor {floor:g} s), HOV_RETRY_MAX_TIME={SETTINGS['HOV_RETRY_MAX_TIME']} "
          f"HOV_MAX_TIME={SETTINGS['HOV_MAX_TIME']}")
    # A machine too busy to start them within the second does not measure the fleet asked for.
    print(f"fleet     first attempts of all {FLEET} within {first_wave:.2f} s, let through in "
          f"{launch_time:.2f} s  (target <= {LAUNCH_SECONDS:g} s: "
          f"{verdict(first_wave <= LAUNCH_SECONDS * 1.05)})")
    print(f"fleet     registered {len(registered)} of {FLEET}; runs failed: {len(failures)}")
    for failure in failures[:3]:
        print("          failed: " + failure)
    print(f"fleet     time until all registered {until_all:8.2f} s  "
          f"(target <= {1.5 * floor:g} s, 1.5x the floor: "
          f"{verdict(registered_all and until_all <= 1.5 * floor)})")
    print(f"fleet     attempts {len(attempts)}, per registration {per_registration:.2f}  "
          f"(target < 3: {verdict(per_registration < 3)}); policy requests {len(registered)}")
    print(f"fleet     most attempts in 100 ms after the first wave {burst}  "
          f"(target <= {burst_limit}, half a second's admissions: {verdict(burst <= burst_limit)})")
    print(f"fleet     picture: {picture}")


if __name__ == "__main__":
    main()
