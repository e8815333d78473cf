"""Runs every benchmark of this folder (the files bench_*.py), one after another."""
import glob
import os
import subprocess
import sys

here = os.path.dirname(os.path.abspath(__file__))
status = 0
for script in sorted(glob.glob(os.path.join(here, 'bench_*.py'))):
    print(f'== {os.path.basename(script)}', flush=True)
    status |= subprocess.call([sys.executable, script])
sys.exit(status)
