"""The linear-systems benchmark, in double precision: the solver against plain
loops, Eigen's FullPivLU and PartialPivLU and LAPACK for N = 100, 300,
1000 and 2000, reading a system file of a million numbers, and the whole screen on a
system of 1000 equations through the headless run.
Installs Eigen and LAPACK (Debian libeigen3-dev, liblapack-dev) when missing."""
import os
import random
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.environ.get('BUILD', os.path.join(ROOT, 'build'))
PACKAGES = ['libeigen3-dev', 'liblapack-dev', 'libblas-dev', 'gfortran']


def install_missing():
    missing = [p for p in PACKAGES
               if subprocess.run(['dpkg-query', '-W', '-f=${Status}', p], capture_output=True, text=True)
               .stdout.find('install ok installed') < 0]
    if not missing:
        return
    sudo = [] if os.geteuid() == 0 else ['sudo', '-n']
    env = dict(os.environ, DEBIAN_FRONTEND='noninteractive')
    subprocess.run(sudo + ['apt-get', 'update', '-qq'], check=True, env=env)
    subprocess.run(sudo + ['apt-get', 'install', '-y', '-qq', '--no-install-recommends'] + missing, check=True, env=env)


def build(folder):
    exe = os.path.join(folder, 'bench_eqsolv')
    libs = subprocess.run(['pkg-config', '--libs', 'ncursesw', 'alsa', 'libpng'], capture_output=True, text=True,
                          check=True).stdout.split()
    # the competitors get every advantage of this processor; the solver is
    # the library as the program is built
    subprocess.run(['g++', '-std=c++20', '-O3', '-march=native', '-DNDEBUG', '-ffp-contract=off',
                    '-I', os.path.join(ROOT, 'src'), '-I', '/usr/include/eigen3',
                    os.path.join(ROOT, 'bench', 'eqsolv.cpp'),
                    *(os.path.join(BUILD, f'libnuvra_{layer}.a') for layer in ('multi', 'kit', 'graphs', 'files', 'console')),
                    '-llapack', '-lblas', '-lgfortran', *libs, '-o', exe], check=True)
    return exe


def time_screen(folder, n=1000):
    """The linear-systems screen reading, showing and solving n equations."""
    rng = random.Random(11)
    lines = [str(n)]
    for i in range(n):
        row = [round(rng.uniform(-1, 1), 3) + (n / 4 if i == j else 0) for j in range(n)]
        lines.append(','.join(f'{v:g}' for v in row) + f',{rng.uniform(-1, 1):.4f}')
    with open(os.path.join(folder, 'sys.dat'), 'w') as f:
        f.write('\r\n'.join(lines) + '\r\n')
    with open(os.path.join(folder, 'keys'), 'w') as f:
        f.write('{Down}{Enter}e{Enter}sys.dat{Enter}')
    env = {k: v for k, v in os.environ.items() if not k.startswith('NUVRA_')}
    env.update(NUVRA_KEYS='keys', NUVRA_DUMP='dump', NUVRA_DISPLAY='vga')
    start = time.perf_counter()
    subprocess.run([os.path.join(BUILD, 'nuvra')], cwd=folder, env=env, check=False)
    return time.perf_counter() - start


def main():
    install_missing()
    with tempfile.TemporaryDirectory() as folder:
        exe = build(folder)
        sys.stdout.flush()
        subprocess.run([exe, folder], check=True)
        print(f'\nwhole screen, N = 1000 (headless run): {time_screen(folder):.1f} s')


if __name__ == '__main__':
    main()
