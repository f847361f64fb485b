#!/bin/sh
# Restarts the web application of this installation's hosts on this
# machine, so that their pages read the new connection text. Each server
# lists itself in its registry store's "hosts" file while it runs;
# lumora-hosts, beside this script, reads that list as the servers write it
# and signals each entry that is still the server it names, written for
# this store, once: never another installation's server or a process that
# took a listed id since. The store is LUMORA_REGISTRY_ROOT, else
# data/registry in the working folder, as for the server and the tools.
# When no host is reached nothing is signalled: it says so and ends with
# status 3.
exec "$(dirname "$0")/lumora-hosts" --restart
