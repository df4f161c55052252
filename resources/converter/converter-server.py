# Quillbrook's warm converter: loads calibre's ebook-convert once and then
# converts the books in forked workers, so that no book pays calibre's
# start-up. A worker takes one book after the other: the fork, and the pages
# it copies from the server as it goes, are paid once per worker. After a
# book that failed, or that left a thread (other than an idle one of Qt's
# pool) or a process running, the worker ends; the next book gets a new one.
#
# Started as  <calibre's python> converter-server.py <path of ebook-convert>
# with the interpreter named on the first line of that ebook-convert.
#
# Requests arrive on standard input as NUL-terminated fields (file names
# cannot hold a NUL, so every name arrives intact):
#     convert NUL <book id> NUL <input> NUL <output> NUL <log> NUL <tmp folder> NUL
#         <count> NUL <argument> NUL ...
#     end NUL <book id> NUL
# with <count> arguments for calibre after the input and output paths. "end"
# ends the worker converting the book, with its process group; a worker that
# has gone on to another book is left alone.
# Answers leave on standard output, one line each:
#     ready
#     started <book id> <pid of its worker>
#     ended <book id> exit <status>
#     ended <book id> signal <number>
#     error <book id> <reason>
# When standard input closes, every worker is ended and the server exits. The
# server imports calibre's Qt modules but never starts a Qt application: a
# process that has started one must not fork. Its starter gives it a process
# group of its own and the parent-death signal. Nor does the server fork while
# it runs a second thread (a library may start one): the worker would inherit
# locks that no thread of its own can release, so a book that finds no worker
# waiting is refused with the reason and goes through the per-book launcher.

import ast
import errno
import gc
import os
import select
import signal
import socket
import sys

# The worker's side lives beside this script, which is also loaded by its
# path alone (the benchmarks do): it is found there however it was started.
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from converter_worker import serve_books  # noqa: E402

# The fields before a request's arguments for calibre, their count the last.
REQUEST_FIELDS = 7
# The fields of a request to end a book.
END_FIELDS = 2


def take_calibre_settings(ebook_convert):
    """Makes the path settings that calibre's own ebook-convert makes: the
    statements of that script that come before it imports calibre."""
    with open(ebook_convert, 'rb') as script:
        module = ast.parse(script.read(), ebook_convert)
    prelude = []
    for statement in module.body:
        if isinstance(statement, ast.ImportFrom) and (statement.module or '').startswith('calibre'):
            break
        prelude.append(statement)
    else:
        raise SystemExit('%s does not import calibre' % ebook_convert)
    # The script's own folder comes first on the path, as when it runs itself.
    sys.path[0] = os.path.dirname(os.path.realpath(ebook_convert))
    exec(compile(ast.Module(prelude, []), ebook_convert, 'exec'), {'__name__': '__main__'})


# Modules that a MOBI or KF8 to EPUB conversion imports on its way, found by
# comparing sys.modules in a child before and after converting books; each
# child would otherwise import them again. calibre draws the default cover
# with Qt, so its Qt modules are here too: importing them starts neither a Qt
# application nor a thread. One that a calibre version does not have is
# passed over.
WARM_MODULES = (
    'calibre.ebooks.conversion.plumber',
    'calibre.ebooks.mobi.reader.mobi6',
    'calibre.ebooks.mobi.reader.mobi8',
    'calibre.ebooks.mobi.writer2.resources',
    'calibre.ebooks.compression.palmdoc',
    'calibre.ebooks.oeb.reader',
    'calibre.ebooks.oeb.writer',
    'calibre.ebooks.oeb.transforms.cover',
    'calibre.ebooks.oeb.transforms.data_url',
    'calibre.ebooks.oeb.transforms.filenames',
    'calibre.ebooks.oeb.transforms.guide',
    'calibre.ebooks.oeb.transforms.jacket',
    'calibre.ebooks.oeb.transforms.flatcss',
    'calibre.ebooks.oeb.transforms.metadata',
    'calibre.ebooks.oeb.transforms.page_margin',
    'calibre.ebooks.oeb.transforms.rescale',
    'calibre.ebooks.oeb.transforms.split',
    'calibre.ebooks.oeb.transforms.structure',
    'calibre.ebooks.oeb.transforms.trimmanifest',
    'calibre.ebooks.oeb.polish.container',
    'calibre.ebooks.metadata.opf2',
    'calibre.ebooks.unihandecode.unidecoder',
    'calibre.ebooks.covers',
    'calibre.gui2',
    'calibre.utils.img',
    'calibre.utils.terminal',
    'css_parser',
    'tinycss.color3',
    'dateutil.parser',
    'dateutil.relativedelta',
    'decimal',
    'fractions',
    'pkgutil',
    'PIL.Image',
    'PIL.BmpImagePlugin',
    'PIL.GifImagePlugin',
    'PIL.ImageChops',
    'PIL.ImageOps',
    'PIL.ImageSequence',
    'PIL.JpegImagePlugin',
    'PIL.PngImagePlugin',
    'PIL.PpmImagePlugin',
    'PIL.TiffImagePlugin',
)


def load_calibre():
    from calibre.ebooks.conversion.cli import main
    from calibre.customize.ui import plugin_for_input_format, plugin_for_output_format
    for plugin in (plugin_for_input_format('mobi'), plugin_for_output_format('epub')):
        __import__(type(plugin).__module__)
    for module in WARM_MODULES:
        try:
            __import__(module)
        except ImportError:
            pass
    return main


def thread_count():
    return len(os.listdir('/proc/self/task'))


class Answers:
    def __init__(self, fd):
        self.fd = fd

    def send(self, *words):
        line = ' '.join(str(word) for word in words).replace('\n', ' ') + '\n'
        data = line.encode('utf-8', 'backslashreplace')
        while data:
            data = data[os.write(self.fd, data):]


def end_group(pid):
    """Ends a worker's process group with everything still in it."""
    try:
        os.killpg(pid, signal.SIGKILL)
    except OSError:
        pass


class Worker:
    def __init__(self, pid, channel):
        self.pid = pid
        self.channel = channel
        self.book = None


class Server:
    def __init__(self, main, requests_fd, answers_fd):
        self.main = main
        self.requests = requests_fd
        self.answers = Answers(answers_fd)
        self.pending = b''
        self.workers = {}  # pid -> Worker
        self.by_channel = {}  # the server's end of a worker's channel -> Worker
        self.idle = []  # the workers waiting for a book, the last one done last
        self.holding = {}  # book id -> the Worker converting it
        self.pid = os.getpid()
        self.wakeup_read, self.wakeup_write = os.pipe2(os.O_NONBLOCK | os.O_CLOEXEC)
        signal.set_wakeup_fd(self.wakeup_write)
        signal.signal(signal.SIGCHLD, lambda number, frame: None)

    def serve(self):
        self.answers.send('ready')
        while True:
            readable, _, _ = select.select(
                [self.requests, self.wakeup_read] + list(self.by_channel), [], [])
            # A worker's word on its book comes before the news of its end.
            for fd in readable:
                if fd in self.by_channel:
                    self.take_result(self.by_channel[fd])
            if self.wakeup_read in readable:
                self.drain_wakeups()
                self.reap()
            if self.requests in readable:
                data = os.read(self.requests, 65536)
                if not data:
                    self.end_workers()
                    return
                self.pending += data
                self.take_requests()

    def drain_wakeups(self):
        try:
            while os.read(self.wakeup_read, 4096):
                pass
        except BlockingIOError:
            pass

    def take_requests(self):
        fields = self.pending.split(b'\0')
        complete = len(fields) - 1  # the last one is not ended yet
        first = 0
        while complete - first >= END_FIELDS:
            if fields[first] == b'end':
                self.end_book(fields[first + 1].decode('ascii', 'replace'))
                first += END_FIELDS
                continue
            if complete - first < REQUEST_FIELDS:
                break
            try:
                count = max(0, int(fields[first + REQUEST_FIELDS - 1]))
            except ValueError:
                count = 0
            end = first + REQUEST_FIELDS + count
            if end > complete:
                break
            self.start(fields[first:first + REQUEST_FIELDS - 1], fields[first + REQUEST_FIELDS:end])
            first = end
        self.pending = b'\0'.join(fields[first:])

    def start(self, request, arguments):
        verb, book, input_path, output_path, log_path, tmp_folder = request
        book = book.decode('ascii', 'replace')
        if verb != b'convert':
            self.answers.send('error', book, 'unknown request')
            return
        try:
            log_fd = os.open(log_path, os.O_WRONLY | os.O_CREAT | os.O_TRUNC | os.O_CLOEXEC, 0o666)
        except OSError as error:
            self.answers.send('error', book, 'the log could not be opened: ' + error.strerror)
            return
        try:
            self.hand_over(book, log_fd, b'\0'.join([input_path, output_path, tmp_folder] +
                                                    arguments))
        finally:
            os.close(log_fd)

    def hand_over(self, book, log_fd, message):
        while True:
            fresh = not self.idle
            worker = self.new_worker(book) if fresh else self.idle.pop()
            if worker is None:
                return
            try:
                socket.send_fds(worker.channel, [message], [log_fd])
                break
            except OSError as error:
                if fresh or error.errno == errno.EMSGSIZE:
                    self.idle.append(worker)
                    self.answers.send('error', book, 'the book could not be handed over: ' +
                                      error.strerror)
                    return
                # An idle worker that has ended; it is reaped as it is.
                self.forget_channel(worker)
        worker.book = book
        self.holding[book] = worker
        self.answers.send('started', book, worker.pid)

    def new_worker(self, book):
        threads = thread_count()
        if threads != 1:
            self.answers.send('error', book, 'the converter server runs %d threads, and a process '
                              'with more than one thread may not fork' % threads)
            return None
        ours, theirs = socket.socketpair(socket.AF_UNIX, socket.SOCK_SEQPACKET)
        sys.stdout.flush()
        sys.stderr.flush()
        try:
            pid = os.fork()
        except OSError as error:
            ours.close()
            theirs.close()
            self.answers.send('error', book, 'no process could be started: ' + error.strerror)
            return None
        if pid == 0:
            for fd in [self.requests, self.answers.fd, self.wakeup_read, self.wakeup_write]:
                os.close(fd)
            for other in self.workers.values():
                other.channel.close()
            ours.close()
            serve_books(self.main, self.pid, theirs)
        theirs.close()
        ours.setblocking(False)
        # Also here, so that the group exists before anyone is told the pid.
        try:
            os.setpgid(pid, pid)
        except OSError:
            pass
        worker = Worker(pid, ours)
        self.workers[pid] = worker
        self.by_channel[ours.fileno()] = worker
        return worker

    def take_result(self, worker):
        try:
            words = worker.channel.recv(64).split()
        except BlockingIOError:
            return
        except OSError:
            words = []
        if len(words) != 2 or worker.book is None:
            # Gone or garbled: its end is told when it is reaped.
            self.forget_channel(worker)
            if worker in self.idle:
                self.idle.remove(worker)
            return
        book = worker.book
        del self.holding[book]
        worker.book = None
        self.answers.send('ended', book, 'exit', int(words[0]))
        if words[1] == b'next':
            self.idle.append(worker)
        else:
            self.forget_channel(worker)

    def forget_channel(self, worker):
        self.by_channel.pop(worker.channel.fileno(), None)

    def end_book(self, book):
        worker = self.holding.get(book)
        if worker is not None:
            end_group(worker.pid)

    def reap(self):
        while self.workers:
            try:
                pid, wait_status = os.waitpid(-1, os.WNOHANG)
            except ChildProcessError:
                return
            if pid == 0:
                return
            worker = self.workers.pop(pid, None)
            if worker is None:
                continue
            self.take_result(worker)
            self.forget_channel(worker)
            worker.channel.close()
            if worker in self.idle:
                self.idle.remove(worker)
            # What the worker left in its group goes with it.
            end_group(pid)
            if worker.book is None:
                continue
            book = worker.book
            del self.holding[book]
            if os.WIFSIGNALED(wait_status):
                self.answers.send('ended', book, 'signal', os.WTERMSIG(wait_status))
            else:
                self.answers.send('ended', book, 'exit', os.WEXITSTATUS(wait_status))

    def end_workers(self):
        for pid in self.workers:
            end_group(pid)
        for pid in list(self.workers):
            try:
                os.waitpid(pid, 0)
            except ChildProcessError:
                pass


def main():
    if len(sys.argv) != 2:
        raise SystemExit('usage: converter-server.py <path of ebook-convert>')
    # The protocol gets descriptors of its own: whatever calibre prints goes
    # to the error stream, and a child reads nothing.
    requests_fd = os.dup(0)
    answers_fd = os.dup(1)
    os.set_inheritable(requests_fd, False)
    os.set_inheritable(answers_fd, False)
    null = os.open(os.devnull, os.O_RDONLY)
    os.dup2(null, 0)
    os.close(null)
    os.dup2(2, 1)
    take_calibre_settings(sys.argv[1])
    main = load_calibre()
    # What is loaded stays out of the children's garbage collections, so that
    # they share its memory with the server instead of copying it.
    gc.freeze()
    Server(main, requests_fd, answers_fd).serve()
    # Nothing is left to tidy: the interpreter's teardown, with calibre
    # loaded, would only keep the run waiting for the server's end.
    sys.stdout.flush()
    sys.stderr.flush()
    os._exit(0)


if __name__ == '__main__':
    main()
