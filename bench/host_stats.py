"""What a process has cost so far, read from /proc: the run time of all its
threads and its resident memory."""
import os


def cpu_ns(pid):
    """The time every thread of the process ran, in nanoseconds (schedstat)."""
    total, d = 0, "/proc/%s/task" % pid
    try:
        tasks = os.listdir(d)
    except (FileNotFoundError, ProcessLookupError):
        return 0
    for t in tasks:
        try:
            with open("%s/%s/schedstat" % (d, t)) as f:
                total += int(f.read().split()[0])
        except (FileNotFoundError, ProcessLookupError):
            pass
    return total


def rss_mb(pid):
    """The resident memory in MB."""
    with open("/proc/%s/status" % pid) as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024.0
    return 0.0
