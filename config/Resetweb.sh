#!/bin/sh
# Restarts the web application of every running Lumora server on this
# machine, so its pages read the new connection text. Fails when no server
# is running.
exec pkill -HUP -x lumora-server
