#!/usr/bin/env python3
"""Tests of the import's written rules and of the table check: python3 -m unittest in this folder,
or python3 tools/import/test_import_elements.py."""

import os
import shutil
import sys
import tempfile
import unittest

sys.dont_write_bytecode = True      # no __pycache__ left in the checkout
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import import_elements as imp  # noqa: E402

DATA = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'data')
YEAR = imp.JULIAN_YEAR


class HalfLifeText(unittest.TestCase):
    def test_units_and_digits(self):
        cases = [
            (5.271 * YEAR, '5.27 y'), (8.0197 * 86400, '8.02 d'), (0.0031, '3.1 ms'),
            (4.468e9 * YEAR, '4.47E9 y'), (1.4e10 * YEAR, '1.4E10 y'), (5726 * YEAR, '5730 y'),
            (24110 * YEAR, '2.41E4 y'), (20.4 * 60, '20.4 min'), (2.3e-23, '2.3E-23 s'),
            (7.5e-7, '750 ns'), (12.32 * YEAR, '12.3 y'),
        ]
        for seconds, text in cases:
            self.assertEqual(imp.render_half_life(seconds), text)

    def test_rounding_moves_to_the_larger_unit(self):
        self.assertEqual(imp.render_half_life(59.99), '1 min')
        self.assertEqual(imp.render_half_life(0.99996), '1 s')
        self.assertEqual(imp.render_half_life(9999.6 * YEAR), '1E4 y')

    def test_every_text_fits_ten_characters(self):
        seconds = 1e-24
        while seconds < 1e30 * YEAR:
            self.assertLessEqual(len(imp.render_half_life(seconds)), 10, seconds)
            seconds *= 1.37


class Discoverers(unittest.TestCase):
    def test_shortening(self):
        cases = [
            ('Nicholas Louis Vauquelin', 'N. Vauquelin'),
            ('Sir Humphrey Davy', 'H. Davy'),
            ('W. Ramsay;M.W. Travers', 'Ramsay & Travers'),
            ('Robert W. Bunsen;Gustav R. Kirchhoff', 'Bunsen et al'),
            ('Glenn T. Seaborg;et al.', 'Seaborg et al'),
            ('Carl F. Auer von Welsbach', 'C. von Welsbach'),
            ('Carl F. Auer von Welsbach;G. Urbain', 'Welsbach et al'),
            ('None', ''),
        ]
        for text, short in cases:
            self.assertEqual(imp.shorten_discoverers(text), short)


class Spins(unittest.TestCase):
    def test_forms(self):
        cases = [('1/2+', 0.5), ('(3/2-)', 1.5), ('4-', 4), ('(6) +', 6), ('0+', 0),
                 ('(1/2+, 3/2+)', -1), ('>3+', -1), (None, -1), ('', -1)]
        for text, spin in cases:
            self.assertEqual(imp.parse_spin(text), spin, text)


class Shells(unittest.TestCase):
    def test_counts_per_principal_number(self):
        self.assertEqual(imp.shells_from_configuration('[Kr] 4d10 5s1', 47),
                         [2, 8, 18, 18, 1, 0, 0])
        self.assertEqual(imp.shells_from_configuration('[Rn] 5f14 6d2 7s2', 104),
                         [2, 8, 18, 32, 32, 10, 2])
        self.assertEqual(imp.shells_from_configuration('1s1', 1), [1, 0, 0, 0, 0, 0, 0])

    def test_a_wrong_sum_gives_none(self):
        self.assertIsNone(imp.shells_from_configuration('Kr 4d4', 41))


class DecayModes(unittest.TestCase):
    # atomic masses in u of a made-up isobar chain around Z = 50, A = 120
    masses = {(48, 120): 119.9099, (49, 120): 119.9080, (50, 120): 119.9022, (51, 120): 119.9051,
              (48, 116): 115.9048, (2, 4): 4.002603254}

    def mode(self, z, branches, seconds=3600.0):
        return imp.decay_mode(z, 120, seconds, branches, self.masses)[0]

    def test_largest_listed_branch(self):
        self.assertEqual(self.mode(49, {'betaminus': 89.0, 'ec': 11.0}), 'beta-')
        self.assertEqual(self.mode(51, {'ec': 40.0, 'betaplus': 30.0, 'betaminus': 30.0}),
                         'EC,beta+')

    def test_listed_ec_with_room_for_a_positron(self):
        self.assertEqual(self.mode(51, {'ec': 100.0}), 'EC,beta+')

    def test_minor_branch_listed_leaves_the_one_the_masses_allow(self):
        self.assertEqual(self.mode(49, {'alpha': 2.0}), 'beta-')

    def test_unknown_stays_empty(self):
        self.assertEqual(self.mode(100, {'alpha': 2.0}), '')       # fission may compete
        self.assertEqual(self.mode(49, {'alpha': 2.0}, seconds=1e-6), '')


class TableCheck(unittest.TestCase):
    def fresh_copy(self):
        """A scratch copy of the committed tables, removed when the test ends."""
        scratch = tempfile.TemporaryDirectory(prefix='element-tables-')
        self.addCleanup(scratch.cleanup)
        self.folder = scratch.name
        for name in ('elements.tsv', 'isotopes.tsv'):
            shutil.copy(os.path.join(DATA, name), self.folder)

    def edit(self, name, old, new):
        path = os.path.join(self.folder, name)
        with open(path, encoding='utf-8') as f:
            text = f.read()
        self.assertIn(old, text)
        with open(path, 'w', encoding='utf-8') as f:
            f.write(text.replace(old, new, 1))

    def test_committed_tables_pass(self):
        self.assertEqual(imp.check_tables(DATA), [])

    def test_faults_are_named(self):
        faults = [
            ('elements.tsv', '\t2 8 14 2 0 0 0\t', '\t2 8 14 1 0 0 0\t',
             'element 26, shells: sum 25, expected 26'),
            ('elements.tsv', '\tHydrogen\t', '\tHydrogenousgases\t', 'element 1, name'),
            ('elements.tsv', '1:1.02 0:1.8', '1:1.02 0:1.8 2:0.5', 'element 11, oxidation'),
            ('elements.tsv', '\t1766\t', '\t66\t', 'element 1, year: 66 has fewer than three'),
            ('elements.tsv', '\t3023\t', '\t40000\t', 'element 26, boiling'),
            ('isotopes.tsv', '1\tstable\t1\t99.9885\t1.007825032\t0.5',
             '1\tstable\t1\t99.9885\t1.007825032\t0.3', 'element 1, isotope 1: spin 0.3'),
        ]
        for name, old, new, expected in faults:
            with self.subTest(expected=expected):
                self.fresh_copy()
                self.edit(name, old, new)
                problems = imp.check_tables(self.folder)
                self.assertTrue(any(p.startswith(expected) for p in problems), problems)


if __name__ == '__main__':
    unittest.main()
