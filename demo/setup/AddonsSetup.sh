#!/bin/sh
# Stand-in for the add-ons installer that the setup saves to the temporary folder and opens.
# It installs nothing: it only shows the arguments it was given.
echo "KOVA add-ons installer stand-in: $*"
exit 0
