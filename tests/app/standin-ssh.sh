#!/bin/sh
# A stand-in for ssh in the test of job runners: running a command "on host
# H" runs it on this machine, through the shell as ssh does, with a home,
# state, settings and temporary folder of H's own under
# $QUILLBROOK_TEST_HOSTS/H, as a machine of its own would have them. Like
# sshd, it sets SHELL to the user's login shell: GNU parallel runs each job
# through $SHELL on the remote side, and silently runs nothing without it.
while [ $# -gt 0 ]; do
    case $1 in
    -l | -p | -o | -i | -S) shift 2 ;;
    -*) shift ;;
    *) break ;;
    esac
done
host=$1
shift
[ "$1" = "--" ] && shift
root=$QUILLBROOK_TEST_HOSTS/$host
mkdir -p "$root/home" "$root/tmp"
unset TEMP TMP
login_shell=$(getent passwd "$(id -u)" | cut -d: -f7)
export SHELL="${login_shell:-/bin/sh}"
export HOME="$root/home" TMPDIR="$root/tmp"
export XDG_STATE_HOME="$root/home/.local/state" XDG_CONFIG_HOME="$root/home/.config"
exec bash -c "$*"
