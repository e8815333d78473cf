"""Benchmarks of the terminal device, side by side with Debian's `dialog --menu`
over a 7-entry menu, both on an 80 x 25 pseudo-terminal played by this script.
Prints a table and puts it in its section of bench/RESULTS.md."""
import datetime
import os
import platform
import shutil
import statistics
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', 'tests'))
from smoke_vt import PtyProgram  # noqa: E402

EXE = os.path.abspath(os.environ.get('NUVRA_EXE') or os.path.join(HERE, '..', 'build', 'nuvra'))
IDLE_SECONDS = 10
KEYS = 200
STARTS = 11
BURST_GAP = 0.01  # reads closer than this belong to one screen update
SECTION = '## Terminal device (`bench/bench_terminal.py`, run by `make bench`)'

ENTRIES = ['Στατιστικά Δεδομένων', 'Πιθανότητες - Μαθηματικά', 'Επιχειρησιακή Ερευνα', 'Λογιστικό Φύλλο',
           'DOS -  Commands', 'Βοήθεια', 'Τ Ε Λ Ο Σ']


def environment():
    env = {k: v for k, v in os.environ.items() if not k.startswith('NUVRA_') and k not in ('NO_COLOR', 'TMUX')}
    env.update(TERM='xterm-256color', LANG='C.UTF-8', NUVRA_DISPLAY='vga', DIALOGRC='/dev/null')
    return env


class Nuvra:
    name = 'NUVRA'
    argv = [EXE]

    @staticmethod
    def complete(s):
        return (s.text(22)[20:64] == '╚' + '═' * 42 + '╝' and 'Τ Ε Λ Ο Σ' in s.text(16)
                and s.text(25).strip() != '')

    @staticmethod
    def answer(s, entry):
        """The screen shows the answer to the key that made `entry` current."""
        return s.text(25).strip() == Nuvra.descriptions[entry]

    descriptions = {}
    quit = b'\x1b\x1b'


def dialog_argv(helps):
    """dialog's menu of the main menu's entries, with these item help lines."""
    argv = [shutil.which('dialog') or 'dialog', '--item-help', '--menu', 'Κύριο μενού', '20', '60', '7']
    for i, entry in enumerate(ENTRIES, 1):
        argv += [str(i), entry, helps.get(i, f'περιγραφή {i}')]
    return argv


class Dialog:
    name = 'dialog'
    argv = dialog_argv({})

    @staticmethod
    def complete(s):
        text = '\n'.join(s.lines())
        return 'περιγραφή 1' in text and 'Cancel' in text and ENTRIES[-1] in text

    @staticmethod
    def answer(s, entry):
        return f'περιγραφή {entry}' in s.text(25) or f'περιγραφή {entry}' in '\n'.join(s.lines()[-3:])

    quit = b'\x1b'


class DialogSameHelp(Dialog):
    """dialog showing NUVRA's own descriptions of the first two entries, so that
    a key changes as much text on both screens (set up once NUVRA has run)."""
    name = "dialog with NUVRA's descriptions"

    @classmethod
    def take_descriptions(cls):
        cls.argv = dialog_argv(Nuvra.descriptions)

    @staticmethod
    def complete(s):
        text = '\n'.join(s.lines())
        return Nuvra.descriptions[1] in text and 'Cancel' in text and ENTRIES[-1] in text

    @staticmethod
    def answer(s, entry):
        return Nuvra.descriptions[entry] in '\n'.join(s.lines()[-3:])


def bursts(stamps, since, until):
    """The byte counts of the screen updates read between two times."""
    out, last = [], None
    for t, n in stamps:
        if t < since or t > until:
            continue
        if last is not None and t - last < BURST_GAP:
            out[-1] += n
        else:
            out.append(n)
        last = t
    return out


def start(program):
    p = PtyProgram(program.argv, environment())
    took = p.wait_for(program.complete, timeout=10)
    if took is None:
        raise SystemExit(f'{program.name}: the screen never became complete:\n' + '\n'.join(p.screen.lines()))
    return p, took


def answer_keys(program, p, keys):
    """Down and Up in turn at the main menu of a started program: each key's
    time to its answer (ms) and the bytes of the answer's first update.
    Takes NUVRA's descriptions of the first two entries as it goes."""
    if program is Nuvra:
        Nuvra.descriptions[1] = p.screen.text(25).strip()
    latencies, key_bytes = [], []
    for k in range(keys):
        down = k % 2 == 0
        entry = 2 if down else 1
        if program is Nuvra and entry not in Nuvra.descriptions:
            p.send(b'\x1b[B')
            p.wait_for(lambda s: s.text(25).strip() not in ('', Nuvra.descriptions[1]))
            Nuvra.descriptions[2] = p.screen.text(25).strip()
            p.send(b'\x1b[A')
            p.wait_for(lambda s: Nuvra.answer(s, 1))
        p.pump(0.02)
        sent = time.monotonic()
        p.send(p.screen.arrow('B' if down else 'A'))
        took = p.wait_for(lambda s: program.answer(s, entry), timeout=5)
        if took is None:
            raise SystemExit(f'{program.name}: no answer to key {k + 1}')
        latencies.append(took * 1000)
        answer = bursts(p.stamps, sent, time.monotonic())
        if answer:
            key_bytes.append(answer[0])
    return latencies, key_bytes


def measure(program):
    results = {}
    starts = []
    for _ in range(STARTS):
        p, took = start(program)
        starts.append(took)
        p.send(program.quit)
        p.finish()
    results['start'] = statistics.median(starts)

    p, _ = start(program)
    p.pump(0.5)
    cpu0, t0 = p.rusage_cpu(), time.monotonic()
    p.pump(IDLE_SECONDS)
    cpu1, t1 = p.rusage_cpu(), time.monotonic()
    results['cpu'] = 100 * (cpu1 - cpu0) / (t1 - t0)
    steps = bursts(p.stamps, t0, t1)
    results['steps'] = len(steps)
    results['step_bytes'] = (statistics.median(steps), max(steps)) if steps else (0, 0)

    latencies, key_bytes = answer_keys(program, p, KEYS)
    results['latency'] = (statistics.median(latencies), max(latencies))
    results['key_bytes'] = statistics.median(key_bytes)
    results['rss'] = p.peak_rss_kb()
    p.send(program.quit)
    p.finish()
    return results


def table(n, d, same):
    def ms(x):
        return f'{x * 1000:.1f} ms'

    rows = [
        ('CPU while the main menu waits (10 s)', f"{n['cpu']:.2f} % of a core", f"{d['cpu']:.2f} % of a core",
         'under 1 %'),
        ('bytes per banner step (median / max)', f"{n['step_bytes'][0]:.0f} / {n['step_bytes'][1]} "
         f"({n['steps']} steps)", '— (no banner)', 'at most 64'),
        ('bytes for one Down key (median)', f"{n['key_bytes']:.0f}", f"{d['key_bytes']:.0f}",
         f"ratio {n['key_bytes'] / d['key_bytes']:.2f}; dialog's help line changes one letter"),
        ("bytes for one Down key, dialog showing NUVRA's descriptions (median)", f"{n['key_bytes']:.0f}",
         f"{same['key_bytes']:.0f}", f"ratio {n['key_bytes'] / same['key_bytes']:.2f}"),
        (f'start to the complete main screen (median of {STARTS})', ms(n['start']), ms(d['start']),
         f"ratio {n['start'] / d['start']:.2f}"),
        (f'key to answer, {KEYS} keys (median / max)', f"{n['latency'][0]:.2f} / {n['latency'][1]:.2f} ms",
         f"{d['latency'][0]:.2f} / {d['latency'][1]:.2f} ms", ''),
        ('peak resident memory', f"{n['rss'] / 1024:.1f} MiB", f"{d['rss'] / 1024:.1f} MiB", ''),
    ]
    head = ('measure', 'NUVRA', 'dialog --menu', 'goal / note')
    lines = ['| ' + ' | '.join(head) + ' |', '|' + '---|' * len(head)]
    lines += ['| ' + ' | '.join(r) + ' |' for r in rows]
    return '\n'.join(lines)


def main():
    if not shutil.which('dialog'):
        raise SystemExit('bench: dialog is missing; scripts/deps bench installs it (Debian package dialog)')
    n = measure(Nuvra)
    d = measure(Dialog)
    DialogSameHelp.take_descriptions()
    same = measure(DialogSameHelp)
    text = table(n, d, same)
    print(text)
    cpu_model = processor_model()
    section = (f'{SECTION}\n\n'
               f'Measured by `make bench` on {datetime.date.today().isoformat()}, {os.cpu_count()} cores'
               f'{" (" + cpu_model + ")" if cpu_model else ""}, {platform.system()} {platform.release()}. '
               'Both programs run on an 80 × 25 pseudo-terminal (TERM=xterm-256color) that the script '
               'reads and emulates; NUVRA with NUVRA_DISPLAY=vga, dialog showing a 7-entry menu with '
               'item help. A key\'s answer is the moment the new description line has been read back.\n\n'
               + text + '\n')
    write_section(os.path.join(HERE, 'RESULTS.md'), section)


def processor_model():
    """The processor's name as /proc/cpuinfo gives it, or ''."""
    try:
        with open('/proc/cpuinfo') as f:
            return next((line.split(':', 1)[1].strip() for line in f if line.startswith('model name')), '')
    except OSError:
        return ''


def write_section(path, section):
    """Replaces the section of the results file that has the heading (first
    line) of `section`, or adds it."""
    heading = section.split('\n', 1)[0]
    try:
        with open(path, encoding='utf-8') as f:
            old = f.read()
    except FileNotFoundError:
        old = '# Benchmark results\n'
    start = old.find(heading)
    if start < 0:
        new = old.rstrip('\n') + '\n\n' + section
    else:
        end = old.find('\n## ', start + len(heading))
        new = old[:start] + section + (old[end:] if end >= 0 else '')
    with open(path, 'w', encoding='utf-8') as f:
        f.write(new)

if __name__ == '__main__':
    main()
