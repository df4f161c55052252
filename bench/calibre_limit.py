# calibre's own work on a set of books, with nothing of the program around
# it: loads calibre once, as the warm converter's server does, then converts
# the books one after the other in this same process.
#
#   <calibre's python> bench/calibre_limit.py OUTPUT-FOLDER BOOK...
#
# Prints "loaded" once calibre is loaded, then for each book
# "<wall seconds> <exit status> <book>".

import os
import sys
import time

from warmcalibre import quiet_calibre

def main():
    answers, _, convert = quiet_calibre()
    answers.write('loaded\n')
    output_folder, books = sys.argv[1], sys.argv[2:]
    for number, book in enumerate(books):
        output = os.path.join(output_folder, '%d.epub' % number)
        began = time.perf_counter()
        try:
            status = convert(['ebook-convert', book, output]) or 0
        except SystemExit as exit_request:
            status = exit_request.code or 0
        answers.write('%.6f %s %s\n' % (time.perf_counter() - began, status, book))


if __name__ == '__main__':
    main()
