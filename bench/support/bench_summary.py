#!/usr/bin/env python3
"""The table of scripts/bench: every figure as the median of its runs.

Reads the records the benchmark programs append (BenchReport::recordLine: name, unit,
project, baseline, lower|higher, target ratio, target value, allowance, separated by
tabs), one file or more per program and run, and prints one line per figure: the median
of the project's figures, the median of the baseline's, the median of the runs' ratios
(each ratio is taken within its own run, where both sides met the same load), the target
and the verdict of the medians. Exits with 3 when a figure misses its target and --check
is given, else 0.

    bench_summary.py [--check] RECORD_FILE...
"""

import statistics
import sys


def number(value):
    if value == 0:
        return "-"
    magnitude = abs(value)
    decimals = 0 if magnitude >= 1000 else 1 if magnitude >= 10 else 2 if magnitude >= 1 else 3
    return f"{value:.{decimals}f}"


def shortest(value):
    return f"{value:g}"


class Figure:
    def __init__(self, name, unit, better, target_ratio, target_value):
        self.name = name
        self.unit = unit
        self.better = better
        self.target_ratio = target_ratio
        self.target_value = target_value
        self.project = []
        self.baseline = []
        self.ratios = []
        self.allowance = []

    def add(self, project, baseline, allowance):
        self.project.append(project)
        self.baseline.append(baseline)
        self.allowance.append(allowance)
        if baseline != 0:
            self.ratios.append(project / baseline)

    def medians(self):
        project = statistics.median(self.project)
        baseline = statistics.median(self.baseline)
        ratio = statistics.median(self.ratios) if self.ratios else 0.0
        allowance = statistics.median(self.allowance)
        return project, baseline, ratio, allowance

    def target_text(self, allowance):
        sign = "<=" if self.better == "lower" else ">="
        parts = []
        if self.target_ratio > 0 and allowance > 0:
            parts.append(f"{sign} {shortest(self.target_ratio)} x bare + {number(allowance)} {self.unit}")
        elif self.target_ratio > 0:
            parts.append(f"ratio {sign} {shortest(self.target_ratio)}")
        if self.target_value > 0:
            parts.append(f"{sign} {shortest(self.target_value)} {self.unit}")
        return ", ".join(parts) if parts else "-"

    def verdict(self):
        """'-' without a target, else 'met' or 'MISSED' for the medians."""
        if self.target_ratio <= 0 and self.target_value <= 0:
            return "-"
        project, baseline, ratio, allowance = self.medians()
        lower = self.better == "lower"

        def within(value, target):
            return value <= target if lower else value >= target

        met = True
        if self.target_ratio > 0:
            if baseline == 0:
                met = False
            elif allowance > 0 and lower:
                met = project <= self.target_ratio * baseline + allowance
            else:
                met = within(ratio, self.target_ratio)
        if self.target_value > 0 and not within(project, self.target_value):
            met = False
        return "met" if met else "MISSED"


def read(paths):
    figures = {}
    for path in paths:
        try:
            with open(path, encoding="utf-8") as records:
                lines = records.read().splitlines()
        except OSError:
            continue
        for line in lines:
            fields = line.split("\t")
            if len(fields) != 8:
                continue
            name, unit, project, baseline, better, target_ratio, target_value, allowance = fields
            figure = figures.get(name)
            if figure is None:
                figure = figures[name] = Figure(name, unit, better, float(target_ratio), float(target_value))
            figure.add(float(project), float(baseline), float(allowance))
    return list(figures.values())


def main(arguments):
    check = "--check" in arguments
    paths = [a for a in arguments if a != "--check"]
    figures = read(paths)
    print(f"{'figure':<56} {'unit':<6} {'project':>11} {'bare Qt':>11} {'ratio':>6}  {'target':<30}  "
          f"{'verdict':<7} runs")
    missed = []
    for figure in figures:
        project, baseline, ratio, allowance = figure.medians()
        verdict = figure.verdict()
        if verdict == "MISSED":
            missed.append(figure.name)
        ratio_text = f"{ratio:.2f}" if ratio else "-"
        print(f"{figure.name:<56} {figure.unit:<6} {number(project):>11} {number(baseline):>11} "
              f"{ratio_text:>6}  {figure.target_text(allowance):<30}  {verdict:<7} {len(figure.project)}")
    if missed:
        print(f"missed: {len(missed)} of {sum(1 for f in figures if f.verdict() != '-')} targets")
    if not figures:
        print("bench: no figures were recorded", file=sys.stderr)
        return 1
    return 3 if check and missed else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
