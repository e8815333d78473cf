"""Runs nuvra headless with a key script and returns its snapshots."""
import json
import os
import subprocess
import tempfile

EXE = os.path.abspath(os.environ.get('NUVRA_EXE') or os.path.join(os.path.dirname(__file__), '..', 'build', 'nuvra'))


# The last row while a line is typed where the screen leaves it blank.
ESC_HINT_ROW = ' ' * 68 + ' Esc: πίσω ' + ' '


class Run:
    def __init__(self, status, snaps, stderr, folder_files, modes):
        self.status = status
        self.snaps = snaps
        self.stderr = stderr
        self.files = folder_files
        self.modes = modes  # every path in the folder (links not followed) -> its st_mode

    @property
    def last(self):
        return self.snaps[-1]

    def screen(self, i=-1):
        return self.snaps[i]['text']

    def row(self, r, i=-1):
        """Row r (1-based) of snapshot i."""
        return self.snaps[i]['text'][r - 1]

    def attr(self, r, c, i=-1):
        """Attribute of the cell at row r, column c (1-based) of snapshot i."""
        return int(self.snaps[i]['attr'][r - 1][2 * (c - 1):2 * c], 16)


def run(keys, display='vga', args=(), date='12-21-1993', files=None, env=None, timeout=60, exe=EXE, prepare=None,
        during=None):
    """Runs the program (`exe`, nuvra unless told) over a key script in a
    fresh folder holding `files` (name -> bytes or str) and whatever
    `prepare(folder)` makes there; `during(process, folder)` is called while
    it runs (to signal it); returns the Run with the snapshots and the
    regular files left in the folder afterwards."""
    with tempfile.TemporaryDirectory() as d, tempfile.TemporaryDirectory() as cache:
        for name, content in (files or {}).items():
            mode = 'wb' if isinstance(content, bytes) else 'w'
            with open(os.path.join(d, name), mode, **({} if mode == 'wb' else {'encoding': 'utf-8', 'newline': ''})) as f:
                f.write(content)
        if prepare:
            prepare(d)
        kf, df = os.path.join(d, '.keys'), os.path.join(d, '.dump')
        with open(kf, 'w', encoding='utf-8') as f:
            f.write(keys)
        e = {k: v for k, v in os.environ.items() if not k.startswith('NUVRA_')}
        e.update(NUVRA_KEYS=kf, NUVRA_DUMP=df, NUVRA_DISPLAY=display, NUVRA_DATE=date)
        e.update(XDG_CACHE_HOME=cache)  # the copies of old text, never in the user's own cache
        e.update(env or {})
        if during:
            with subprocess.Popen([exe, *args], env=e, cwd=d, stdout=subprocess.PIPE, stderr=subprocess.PIPE) as proc:
                during(proc, d)
                out, err = proc.communicate(timeout=timeout)
            p = subprocess.CompletedProcess(proc.args, proc.returncode, out, err)
        else:
            p = subprocess.run([exe, *args], env=e, cwd=d, capture_output=True, timeout=timeout)
        snaps = []
        if os.path.exists(df):
            with open(df, encoding='utf-8') as f:
                snaps = [json.loads(line) for line in f if line.strip()]
        left = {}
        for name in os.listdir(d):
            path = os.path.join(d, name)
            if not name.startswith('.') and os.path.isfile(path) and os.access(path, os.R_OK):
                with open(path, 'rb') as f:
                    left[name] = f.read()
        modes = {}
        for top, dirs, names in os.walk(d):
            for name in dirs + names:
                path = os.path.join(top, name)
                modes[os.path.relpath(path, d)] = os.lstat(path).st_mode
        for own in ('.keys', '.dump'):
            modes.pop(own, None)
        return Run(p.returncode, snaps, p.stderr.decode('utf-8', 'replace'), left, modes)
