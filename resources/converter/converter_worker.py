# The worker side of Quillbrook's warm converter (converter-server.py): in a
# process forked from the server, converts the books the server hands over
# on its channel, one after the other, each with its own log, temporary
# folder, arguments and random seed. After a book that failed, or that left
# a thread (other than an idle one of Qt's pool) or a process running, the
# worker ends, so that the next book begins in a fresh one.
#
# A book arrives as one message: <input> NUL <output> NUL <tmp folder> NUL
# <argument> NUL ..., with the book's log as the one descriptor passed along.
# The worker answers "<status> next" when it can take another book, or
# "<status> last" before it ends.

import atexit
import ctypes
import os
import random
import signal
import socket
import sys
import tempfile
import threading
import traceback

PR_SET_PDEATHSIG = 1
# The name Qt gives the threads of its thread pool.
QT_POOL_THREAD = b'Thread (pooled)'
# The longest book a worker is handed at once: its paths and calibre arguments.
MESSAGE_LIMIT = 1 << 20


def die_with_parent(parent):
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_PDEATHSIG, signal.SIGKILL, 0, 0, 0)
    # The parent may have died before the signal was armed.
    if os.getppid() != parent:
        os._exit(127)


def launcher_argument(path):
    # As the launcher does: a path that begins with a dash would be an option.
    return b'./' + path if path.startswith(b'-') else path


def status_of(exit_request):
    code = exit_request.code
    if code is None:
        return 0
    if isinstance(code, int):
        return code & 0xff
    print(code, file=sys.stderr)
    return 1


def only_pool_threads_left():
    """Whether every thread but this one is an idle one of Qt's thread pool,
    which calibre's image work starts and which runs nothing of a book."""
    main = str(threading.get_native_id())
    for task in os.listdir('/proc/self/task'):
        if task == main:
            continue
        try:
            with open('/proc/self/task/%s/comm' % task, 'rb') as name:
                if name.read().strip() != QT_POOL_THREAD:
                    return False
        except FileNotFoundError:
            pass
    return True


def children_left():
    """Whether a process this one started still runs (the ended ones reaped)."""
    try:
        while os.waitpid(-1, os.WNOHANG)[0] != 0:
            pass
    except ChildProcessError:
        return False
    return True


def convert_book(main, home, nowhere, log_fd, input_path, output_path, tmp_folder, arguments):
    """In a worker: today's converter for one book, minus calibre's start-up.
    Returns the book's exit status and whether the worker is fit for another
    book: only after a clean success, with no thread or process of the book
    left, does the next book begin where this one did."""
    status = 1
    fit = False
    try:
        os.dup2(log_fd, 1)
        os.dup2(log_fd, 2)
        os.close(log_fd)
        for name in ('TMPDIR', 'TEMP', 'TMP'):
            os.environb[name.encode()] = tmp_folder
        tempfile.tempdir = None
        ptempfile = sys.modules.get('calibre.ptempfile')
        if ptempfile is not None:
            ptempfile._base_dir = None
        # Each book draws its own ids and cover art.
        random.seed()
        sys.argv = ['ebook-convert', os.fsdecode(launcher_argument(input_path)),
                    os.fsdecode(launcher_argument(output_path))] + \
            [os.fsdecode(argument) for argument in arguments]
        try:
            status = main(sys.argv)
            status = 0 if status is None else status & 0xff
            fit = status == 0
        except SystemExit as exit_request:
            status = status_of(exit_request)
            fit = status == 0
        except BaseException:
            traceback.print_exc()
        # The book's temporary files go now, as they would at a process's end.
        atexit._run_exitfuncs()
        atexit._clear()
        os.chdir(home)
        fit = fit and only_pool_threads_left() and not children_left()
    except BaseException:
        fit = False
    finally:
        try:
            sys.stdout.flush()
            sys.stderr.flush()
        finally:
            # The log is the book's alone: closed before its end is told.
            os.dup2(nowhere, 1)
            os.dup2(nowhere, 2)
    return status, fit


def serve_books(main, server, channel):
    """In a worker: converts the books the server hands over, one after the
    other, until one leaves it unfit or the server goes. Never returns."""
    status = 1
    try:
        os.setpgid(0, 0)
        die_with_parent(server)
        signal.set_wakeup_fd(-1)
        signal.signal(signal.SIGCHLD, signal.SIG_DFL)
        atexit._clear()
        home = os.getcwd()
        nowhere = os.open(os.devnull, os.O_WRONLY | os.O_CLOEXEC)
        while True:
            message, fds, _, _ = socket.recv_fds(channel, MESSAGE_LIMIT, 1)
            if not message or len(fds) != 1:
                status = 0
                break
            input_path, output_path, tmp_folder, *arguments = message.split(b'\0')
            status, fit = convert_book(main, home, nowhere, fds[0], input_path, output_path,
                                       tmp_folder, arguments)
            channel.send(b'%d %s' % (status, b'next' if fit else b'last'))
            if not fit:
                break
    finally:
        os._exit(status)
