# calibre loaded in this process exactly as the warm converter's server
# loads it, for the benchmark scripts beside this file.

import importlib.util
import os
import shutil

HERE = os.path.dirname(os.path.abspath(__file__))


def load_server():
    path = os.path.join(HERE, '..', 'resources', 'converter', 'converter-server.py')
    spec = importlib.util.spec_from_file_location('converter_server', path)
    server = importlib.util.module_from_spec(spec)
    spec.loader.exec_module(server)
    return server


def quiet_calibre():
    """Loads calibre with its own messages sent nowhere; returns the stream the
    script answers on (the standard output it was given), the server module and
    calibre's conversion entry point."""
    answers = os.fdopen(os.dup(1), 'w', buffering=1)
    null = os.open(os.devnull, os.O_WRONLY)
    os.dup2(null, 1)
    os.dup2(null, 2)
    server = load_server()
    server.take_calibre_settings(shutil.which('ebook-convert'))
    return answers, server, server.load_calibre()
