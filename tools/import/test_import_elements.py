#!/usr/bin/env python3
"""Tests of the import's written rules and of the table check: python3 -m unittest in this folder,
or python3 tools/import/test_import_elements.py."""

import os
import re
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


class DecayModesFromMasses(unittest.TestCase):
    """Nothing listed: the masses alone decide, as for a made-up heavy isobar chain."""
    U = 1 / imp.ATOMIC_MASS_MEV          # 1 MeV in u
    HELIUM = 4.002603254

    def masses(self, capture=3.0, beta=0.25, alpha=3.0):
        own = 207.0
        out = {(83, 207): own, (82, 207): own - capture * self.U, (2, 4): self.HELIUM}
        if beta is not None:
            out[(84, 207)] = own - beta * self.U
        if alpha is not None:
            out[(81, 203)] = own - self.HELIUM - alpha * self.U
        return out

    def mode(self, masses, seconds=1e9):
        return imp.decay_mode(83, 207, seconds, {}, masses)[0]

    def test_alpha_too_slow_for_the_half_life_drops_out(self):
        cases = [
            (3.0, 1e9, 'EC,beta+'),      # the alpha half-life would be far beyond 30 years
            (8.0, 1e9, ''),              # a fast alpha competes with capture
        ]
        for alpha, seconds, expected in cases:
            with self.subTest(alpha=alpha):
                self.assertEqual(self.mode(self.masses(beta=-1.0, alpha=alpha), seconds),
                                 expected)

    def test_an_unmeasured_isobar_beyond_a_lower_one_is_no_way_out(self):
        self.assertEqual(self.mode(self.masses(beta=None, alpha=3.0)), 'EC,beta+')

    def test_a_far_larger_energy_release_wins_between_capture_and_beta(self):
        cases = [((3.0, 0.25), 'EC,beta+'), ((0.3, 2.0), 'beta-'), ((1.5, 1.3), '')]
        for (capture, beta), expected in cases:
            with self.subTest(capture=capture, beta=beta):
                self.assertEqual(self.mode(self.masses(capture, beta)), expected)


class CrossChecks(unittest.TestCase):
    def test_a_unit_ratio_is_named(self):
        cases = [
            (15.0, 15.0 * 3600, 'hours taken as a smaller unit'),
            (2.0 * 86400, 2.0 * 86400 * 86400, 'days taken as a smaller unit'),
            (10.0, 10.0 * YEAR, 'years taken as a smaller unit'),
        ]
        for stored, other, words in cases:
            with self.subTest(words=words):
                notes = imp.half_life_notes(11, 24, stored, {'table': other})
                self.assertEqual(len(notes), 1)
                self.assertIn(words, notes[0])

    def test_small_differences_and_missing_figures_pass(self):
        self.assertEqual(imp.half_life_notes(11, 24, 100.0, {'a': 104.0, 'b': None}), [])
        note = imp.half_life_notes(11, 24, 100.0, {'a': 130.0})
        self.assertEqual(len(note), 1)
        self.assertNotIn('unit', note[0])

    def test_tolerance_per_column_and_no_data(self):
        cases = [
            ('boiling', 2630, {'bodr': 2630, 'wiki': 3538, 'pymatgen': 2638}, {'wiki'}),
            ('melting', 1808, {'a': 1811.0, 'b': float('nan'), 'c': None}, set()),
            ('density', 2.33, {'a': 2.38, 'b': 2.45}, {'b'}),
            ('electronegativity', 1.9, {'a': 1.95, 'b': 1.8}, {'b'}),
            ('specific_heat', 0, {'a': 0.03}, {'a'}),     # a figure where none is stored
        ]
        for column, stored, opinions, expected in cases:
            with self.subTest(column=column):
                self.assertEqual(set(imp.disagreements(column, stored, opinions)), expected)

    def test_celsius_taken_as_kelvin_is_named(self):
        class Source:
            bodr = {93: {'bo:boilingpoint': '4175'}}
            kalzium = {93: {}}
            pymatgen = {93: {}}
            exabyte = {93: {'atomic_weight': 237.048}}
            wiki = {93: {'boil': 4447}}
            densities = {}
            symbol_of = {93: 'Np'}
        row = {'weight': '237.048', 'melting': '912', 'boiling': '4175', 'density': '20.25',
               'electronegativity': '1.36', 'ionization': '6.2657', 'specific_heat': '0'}
        notes = imp.cross_check_notes(93, row, Source(), {'specific_heat'})
        self.assertEqual(len(notes), 1, notes)
        self.assertIn('93 boiling: stored 4175, node-periodic-table 4447', notes[0])
        self.assertIn('Celsius taken as kelvin', notes[0])

    def test_year_and_discoverer_must_be_one_event(self):
        row = {'year': '1868', 'discoverer': 'Janssen et al'}

        def notes(reason):
            corrections = [] if reason is None else [
                {'number': '2', 'field': 'year', 'value': '1868', 'reason': reason}]
            return imp.discovery_notes(2, row, corrections)
        self.assertEqual(notes('first identification: Janssen saw its line'), [])
        self.assertTrue(notes('Ramsay isolated it'))
        self.assertTrue(notes(None))
        self.assertEqual(imp.discovery_notes(6, {'year': '0', 'discoverer': ''}, []), [])


class OxidationStates(unittest.TestCase):
    class Source:
        def __init__(self, listed, common, every=None, z=43):
            self.kalzium = {z: {'bo:oxidation': listed}}
            self.exabyte = {z: {}}
            self.pymatgen = {z: {'Common oxidation states': common, 'Oxidation states': every}}

    def test_common_states_are_kept(self):
        states, origin, dropped = imp.oxidation_states(43, self.Source('7', [4, 7]))
        self.assertEqual((states, origin, dropped), ([7, 4], 'kalzium+pymatgen common', []))

    def test_rare_states_make_room_first(self):
        listed = ','.join(str(s) for s in (8, 7, 6, 5, 3, 2, 1, -1))
        states, _, dropped = imp.oxidation_states(43, self.Source(listed, [-2, 4]))
        self.assertEqual(len(states), imp.MAX_IONS)
        self.assertTrue({-2, 4} <= set(states))
        self.assertEqual(len(dropped), 3)
        self.assertNotIn(-2, dropped)

    def test_the_group_state_is_added_where_a_source_lists_it(self):
        # rhenium as exabyte has it: no +7, though pymatgen's full list has it
        cases = [
            (75, '5,4,3,2,-1', [4], [-3, -1, 1, 2, 3, 4, 5, 6, 7], [7, 5, 4, 3, 2, -1]),
            (9, '-1', [-1], [-1], [-1]),                 # no source gives fluorine +7
            (58, '4,3', [3], [2, 3, 4], [4, 3]),         # the f-block has no group state
        ]
        for z, listed, common, every, expected in cases:
            with self.subTest(z=z):
                states, _, _ = imp.oxidation_states(z, self.Source(listed, common, every, z))
                self.assertEqual(states, expected)

    def test_the_highest_and_the_group_state_never_make_room(self):
        # osmium with ten states, only +4 common: the rare negative and low states go
        listed = '8,7,6,5,4,3,2,1,-1,-2'
        states, _, dropped = imp.oxidation_states(76, self.Source(listed, [4], None, 76))
        self.assertEqual(states, [8, 7, 6, 5, 4, 3, 2])
        self.assertEqual(dropped, [-2, -1, 1])

    def test_an_excused_element_is_named_once_a_source_lists_its_state(self):
        self.assertEqual(imp.unlisted_state_notes(26, {6, 3, 2, -2}), [])
        self.assertEqual(len(imp.unlisted_state_notes(26, {8, 6, 3, 2})), 1)
        self.assertEqual(imp.unlisted_state_notes(75, {7, 4}), [])     # not excused at all

    def test_groups(self):
        cases = [(1, 1), (2, 18), (5, 13), (18, 18), (21, 3), (31, 13), (57, 3), (58, None),
                 (71, None), (72, 4), (75, 7), (86, 18), (89, 3), (103, None), (107, 7)]
        for z, group in cases:
            self.assertEqual(imp.group_of(z), group, z)


class SideOfStability(unittest.TestCase):
    def test_decays_against_the_side(self):
        bismuth = [209]
        cases = [
            (83, 210, 'alpha', bismuth, 'beyond the heaviest stable'),   # RaE read as alpha
            (83, 210, 'beta-', bismuth, None),
            (83, 205, 'EC,beta+', bismuth, None),
            (83, 205, 'beta-', bismuth, 'below the lightest stable'),
            (83, 209, 'alpha', bismuth, None),
            (3, 11, 'beta-,n', [6, 7], None),
            (92, 240, 'beta-', [], None),              # no stable isotope: the valley decides
            (92, 228, 'beta-', [], 'proton-rich'),
            (92, 240, 'EC', [], None),                 # one charge from the valley: on it
            (90, 240, 'EC,beta+', [], 'neutron-rich'),
            (100, 250, 'SF', [], None),
            (5, 9, '', [10, 11], None),
        ]
        for z, a, mode, stable, words in cases:
            with self.subTest(z=z, a=a, mode=mode):
                why = imp.side_of_stability_problem(z, a, mode, stable)
                if words is None:
                    self.assertIsNone(why)
                else:
                    self.assertIn(words, why)


class SecondOpinion(unittest.TestCase):
    class Source:
        masses = {}

        def __init__(self, bodr_branches):
            self.bodr_isotopes = {(83, 210): {f'bo:{m}DecayLikeliness': (str(v), None)
                                              for m, v in bodr_branches.items()}}

    def notes(self, stored, bodr, origin='kalzium'):
        iso = {'mass_number': 210, 'seconds': 4.3e5, 'branch_origin': origin}
        return imp.second_opinion_notes(83, iso, stored, self.Source(bodr))

    def test_a_main_decay_bodr_does_not_share_waits_for_a_decision(self):
        self.assertEqual(len(self.notes('alpha', {'betaminus': 100.0})), 1)
        self.assertIn('decide in corrections.tsv', self.notes('alpha', {'betaminus': 100})[0])

    def test_agreement_and_no_second_figure_pass(self):
        self.assertEqual(self.notes('beta-', {'betaminus': 100.0}), [])
        self.assertEqual(self.notes('EC,beta+', {'betaplus': 100.0}), [])   # one way down
        self.assertEqual(self.notes('alpha', {}), [])
        self.assertEqual(self.notes('alpha', {'betaminus': 100.0}, origin='bodr'), [])


class IsotopeLists(unittest.TestCase):
    def iso(self, a, seconds, kind='unstable'):
        return {'mass_number': a, 'seconds': seconds, 'abundance': 0, 'kind': kind}

    def test_an_omitted_isotope_keeps_its_place(self):
        candidates = [self.iso(a, 100.0 - a) for a in range(1, 13)]
        candidates += [self.iso(20, 1e-9), self.iso(21, 1e-21)]
        candidates[11]['kind'] = 'omitted'
        _, unstable = imp.select_isotopes(candidates)
        self.assertEqual([i['mass_number'] for i in unstable], list(range(1, 12)))

    def test_a_field_decided_twice_is_refused(self):
        with tempfile.NamedTemporaryFile('w', suffix='.tsv', delete=False) as f:
            f.write('number\tfield\tvalue\treason\n'
                    '84\tisotope:209:half_life\t124 y\tone\n'
                    '84\tisotope:209:half_life\t102 y\ttwo\n')
        self.addCleanup(os.unlink, f.name)
        with self.assertRaises(SystemExit):
            imp.read_corrections(f.name)


class Descriptions(unittest.TestCase):
    def test_forms(self):
        cases = [
            (43, 'Transition', 2430, 4538, False, 'Radioactive trans. metal'),
            (88, 'Alkaline_Earth', 973, 2010, False, 'Radioactive alk. earth'),
            (86, 'Noblegas', 202, 211, False, 'Radioactive noble gas'),
            (92, 'Other_Metal', 1408, 4407, False, 'Radioactive actinide'),
            (80, 'Transition', 234, 630, True, 'Transition metal, liquid'),
            (7, 'Non-Metal', 63, 77, True, 'Non-metal, gas'),
            (2, 'Noblegas', 0, 4, True, 'Noble gas'),
        ]
        for z, family, melting, boiling, stable, text in cases:
            with self.subTest(z=z):
                self.assertEqual(imp.describe(z, family, melting, boiling, stable), text)

    def test_every_family_fits_when_radioactive(self):
        for family in imp.FAMILY:
            text = imp.describe(1, family, 300, 400, False)
            self.assertTrue(text.startswith('Radioactive '), text)
            self.assertLessEqual(len(text), imp.WIDTHS['description'], text)


class TableCheck(unittest.TestCase):
    def fresh_copy(self):
        """A scratch copy of the committed tables, removed when the test ends."""
        scratch = tempfile.TemporaryDirectory(prefix='element-tables-')
        self.addCleanup(scratch.cleanup)
        self.folder = scratch.name
        for name in ('elements.tsv', 'isotopes.tsv', 'corrections.tsv'):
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
            ('elements.tsv', '\t3134\t', '\t40000\t', 'element 26, boiling'),
            ('isotopes.tsv', '1\tstable\t1\t99.9885\t1.007825032\t0.5',
             '1\tstable\t1\t99.9885\t1.007825032\t0.3', 'element 1, isotope 1: spin 0.3'),
            # arsenic's melting point under pressure above its sublimation point
            ('elements.tsv', '\t0\t876\t', '\t1090\t876\t',
             'element 33, boiling: 876 below the melting point 1090'),
            ('elements.tsv', '\tRadioactive trans. metal\t', '\tTransition metal\t',
             'element 43, description'),
            ('elements.tsv', 'magnetite\tTransition metal', 'magnetite\tRadioactive trans. metal',
             'element 26, description'),
            ('elements.tsv', '\t144.9127\t', '\t145\t', 'element 61, weight: 145 is not the mass'),
            # a broken row is named, never a crash of the later rules
            ('isotopes.tsv', '1\tstable\t1\t', '1\tstable\tx\t',
             "element 1, isotope x: 'x' is not an integer"),
        ]
        self.assert_named(faults)

    def test_each_fixed_error_is_caught_when_put_back(self):
        faults = [
            # rhenium as exabyte lists it
            ('elements.tsv', '7:0.53 6:0.55 5:0.58', '5:0.58', 'element 75, oxidation: lacks +7'),
            # Bi-210 read as an alpha emitter
            ('isotopes.tsv', '5.01 d\tbeta-\tmass=kalzium;spin=kalzium;half_life=kalzium;'
             'decay_mode=corrections', '5.01 d\talpha\tmass=kalzium;spin=kalzium;'
             'half_life=kalzium;decay_mode=kalzium',
             'element 83, isotope 210: alpha beyond the heaviest stable isotope 209'),
            # the isotopes found since the files left out
            ('isotopes.tsv', '103\tunstable\t266\t', '103\tunstable\t263\t',
             'element 103, isotopes: lacks 266'),
            # Tc-97 at its older half-life, shorter than Tc-98's
            ('isotopes.tsv', '\t4.21E6 y\t', '\t2.6E6 y\t',
             'element 43, isotopes: 98 is stored as longer-lived than 97'),
            ('isotopes.tsv', '\t10.3 ms\tSF\t', '\t10.3 ms\t\t',
             'element 106, isotope 262: no main decay'),
            # helium's covalent radius beside Slater's scale
            ('elements.tsv', 'atomic_radius=none;melting=corrections;boiling=bodr;density=gas-law',
             'atomic_radius=bodr covalent;melting=corrections;boiling=bodr;density=gas-law',
             'atomic radii: more than one scale'),
            ('corrections.tsv', '124 y\tNUBASE2020: 124 y', '124 y\tthe later figure: 124 y',
             'element 84, isotope 209: the corrected half-life 124 y does not name NUBASE2020'),
        ]
        self.assert_named(faults)

    def assert_named(self, faults):
        for name, old, new, expected in faults:
            with self.subTest(expected=expected):
                self.fresh_copy()
                self.edit(name, old, new)
                problems = imp.check_tables(self.folder)
                self.assertTrue(any(p.startswith(expected) for p in problems), problems)


class ReadmeFigures(unittest.TestCase):
    """data/README.md states how much of each field is filled; the figures follow the tables."""

    def setUp(self):
        with open(os.path.join(DATA, 'README.md'), encoding='utf-8') as f:
            self.readme = f.read()
        self.elements = imp.read_tsv(os.path.join(DATA, 'elements.tsv'), imp.ELEMENT_COLUMNS)
        self.isotopes = imp.read_tsv(os.path.join(DATA, 'isotopes.tsv'), imp.ISOTOPE_COLUMNS)

    def row(self, field):
        match = re.search(r'^\| ' + re.escape(field) + r' \| ([^|]*) \|', self.readme, re.M)
        self.assertIsNotNone(match, field)
        return match.group(1).strip()

    def test_filled_fields(self):
        for field, column in (('melting point', 'melting'), ('boiling point', 'boiling'),
                              ('density', 'density'), ('electronegativity', 'electronegativity'),
                              ('specific heat', 'specific_heat'), ('discoverer', 'discoverer'),
                              ('year of discovery', 'year'),
                              ('ionization potential', 'ionization')):
            with self.subTest(field=field):
                filled = sum(1 for e in self.elements if e[column] not in ('0', ''))
                self.assertEqual(self.row(field), str(filled))

    def test_oxidation_states_and_radii(self):
        ions = [entry.split(':') for e in self.elements for entry in e['oxidation'].split()
                if not entry.startswith('0:')]
        with_ions = sum(1 for e in self.elements if not e['oxidation'].startswith('0:'))
        atomic = sum(1 for e in self.elements if not e['oxidation'].endswith(' 0:0') and
                     e['oxidation'] != '0:0')
        self.assertEqual(self.row('oxidation states (ions)'),
                         f'{with_ions} elements, {len(ions)} ions')
        self.assertEqual(self.row('ionic radius'),
                         f'{sum(1 for _, r in ions if r != "0")} of {len(ions)} ions')
        self.assertEqual(self.row('atomic radius'), str(atomic))

    def test_isotopes(self):
        stable = [i for i in self.isotopes if i['kind'] == 'stable']
        unstable = [i for i in self.isotopes if i['kind'] == 'unstable']
        self.assertEqual(self.row('stable isotopes'),
                         f'{len(stable)} in {len({i["number"] for i in stable})} elements')
        self.assertTrue(self.row('unstable isotopes').startswith(f'{len(unstable)},'))
        self.assertEqual(self.row('isotope spin'),
                         f'{sum(1 for i in self.isotopes if i["spin"] != "-1")} of '
                         f'{len(self.isotopes)}')
        self.assertEqual(self.row('decay mode'),
                         f'{sum(1 for i in unstable if i["decay_mode"])} of {len(unstable)}')

    def test_corrections_count(self):
        rows = imp.read_corrections(os.path.join(DATA, 'corrections.tsv'))
        self.assertIn(f'`corrections.tsv` holds {len(rows)} rows', self.readme)


if __name__ == '__main__':
    unittest.main()
