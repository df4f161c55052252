# Lists the modules a warm converter's worker still imports: loads calibre as
# the server script does, then converts each book given in a forked child and
# prints, per book, the modules that were not loaded before the fork.
#
#   /usr/bin/python3 bench/child_imports.py BOOK...
#
# Run it on calibre's own Python (the one ebook-convert names on its first line).

import os
import sys
import tempfile

from warmcalibre import quiet_calibre

def imported_by_child(main, book, output):
    read_end, write_end = os.pipe()
    pid = os.fork()
    if pid == 0:
        os.close(read_end)
        before = set(sys.modules)
        try:
            main(['ebook-convert', book, output])
        except SystemExit:
            pass
        os.write(write_end, '\n'.join(sorted(set(sys.modules) - before)).encode())
        os._exit(0)
    os.close(write_end)
    with os.fdopen(read_end, 'rb') as answer:
        names = answer.read().decode().split()
    os.waitpid(pid, 0)
    return names


def main():
    answers, server, convert = quiet_calibre()
    print('threads after loading: %d' % server.thread_count(), file=answers)
    with tempfile.TemporaryDirectory() as folder:
        for book in sys.argv[1:]:
            names = imported_by_child(convert, book, os.path.join(folder, 'out.epub'))
            print('%s: %d modules%s' % (book, len(names), (': ' + ' '.join(names)) if names else ''),
                  file=answers)


if __name__ == '__main__':
    main()
