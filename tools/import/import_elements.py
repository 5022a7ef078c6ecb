#!/usr/bin/env python3
"""Build data/elements.tsv and data/isotopes.tsv from public element data sets.

Usage:
  import_elements.py [--sources DIR] [--data DIR]   import, write the tables, check them
  import_elements.py --check [--data DIR]           only check the committed tables
  import_elements.py --notes ...                    also list what to review or decide

DIR for --sources holds the extracted packages, one folder each (default /tmp/elements-src):
  bodr/                       apt-get download bodr; dpkg -x
  kalzium-data/               apt-get download kalzium-data; dpkg -x
  python3-pymatgen/           apt-get download python3-pymatgen; dpkg -x
  python3-periodictable/      apt-get download python3-periodictable; dpkg -x
  libgcu0v5/                  apt-get download libgcu0v5; dpkg -x
  exabyte-io-periodic-table.js-*/package/   npm pack @exabyte-io/periodic-table.js; tar xzf
  node-periodic-table-*/package/            npm pack node-periodic-table; tar xzf (optional,
                                            a second opinion for --notes, nothing is stored)
data/corrections.tsv is applied on top. Python 3 standard library only.
"""

import argparse
import ast
import glob
import json
import math
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

ELEMENT_COUNT = 107
CML = '{http://www.xml-cml.org/schema}'
JULIAN_YEAR = 31557600.0          # seconds
GAS_CONSTANT = 8.314462618        # J/(mol K)
ATMOSPHERE = 101325.0             # Pa
DENSITY_TEMPERATURE = 293.0       # K
CALORIE = 4.184                   # J
STABLE_BEYOND_YEARS = 1e18
MAX_IONS = 7                      # the eighth entry is the atomic radius
MAX_STABLE = 10
MAX_UNSTABLE = 12

ELEMENT_COLUMNS = ['number', 'name', 'symbol', 'weight', 'shells', 'oxidation', 'melting',
                   'boiling', 'density', 'electronegativity', 'ionization', 'specific_heat',
                   'year', 'discoverer', 'sources', 'description', 'origin']
ISOTOPE_COLUMNS = ['number', 'kind', 'mass_number', 'abundance', 'mass', 'spin', 'half_life',
                   'decay_mode', 'origin']
WIDTHS = {'name': 14, 'symbol': 2, 'discoverer': 16, 'sources': 24, 'description': 24,
          'half_life': 10, 'decay_mode': 8}

DIATOMIC_GASES = {1, 7, 8, 9, 17}
MONATOMIC_GASES = {2, 10, 18, 36, 54, 86}
ACTINIDES = range(89, 104)


# ---------------------------------------------------------------- small helpers

def number_or_none(text):
    """The leading number of a source text such as '14.267 (H-H)' or '[261]'; None for '-', 'n/a'."""
    if text is None:
        return None
    if isinstance(text, (int, float)):
        return float(text)
    match = re.match(r'\s*\[?\(?\s*([-+]?\d+(\.\d*)?([eE][-+]?\d+)?)', str(text))
    return float(match.group(1)) if match else None


def decimal(value, digits=None):
    """Plain decimal text (no exponent) for the tables; `digits` significant digits if given."""
    if value == 0:
        return '0'
    if digits is not None:
        exponent = math.floor(math.log10(abs(value)))
        value = round(value, digits - 1 - exponent)
        places = max(0, digits - 1 - exponent)
    else:
        places = max(0, 10 - math.floor(math.log10(abs(value))))
    text = f'{value:.{places}f}'
    if '.' in text:
        text = text.rstrip('0').rstrip('.')
    return text


def float32(value):
    return struct.unpack('<f', struct.pack('<f', value))[0]


def read_bytes(path):
    with open(path, 'rb') as f:
        return f.read()


def read_xml(path):
    raw = read_bytes(path)
    try:
        text = raw.decode('utf-8')
    except UnicodeDecodeError:       # kalzium's isotope file has Latin-1 in its metadata
        text = raw.decode('latin-1')
    return ET.fromstring(re.sub(r'^\s*<\?xml[^>]*\?>', '', text))


def cml_atoms(path):
    """bodr-style element files: {Z: {dictRef: text}}."""
    out = {}
    for atom in read_xml(path).iter(CML + 'atom'):
        fields = {}
        for child in atom:
            ref = child.get('dictRef')
            fields[ref] = child.get('value') if child.tag == CML + 'label' else child.text
        z = int(fields['bo:atomicNumber'])
        if 1 <= z <= ELEMENT_COUNT:
            out[z] = fields
    return out


def cml_isotopes(path):
    """bodr-style isotope files: {(Z, A): {dictRef: (text, units)}}, every element."""
    out = {}
    for iso in read_xml(path).iter(CML + 'isotope'):
        if iso.get('number') is None:
            continue
        fields = {child.get('dictRef'): (child.text, child.get('units')) for child in iso}
        out[(int(fields['bo:atomicNumber'][0]), int(iso.get('number')))] = fields
    return out


# ---------------------------------------------------------------- sources

class Sources:
    def __init__(self, root):
        def one(pattern):
            hits = sorted(glob.glob(os.path.join(root, pattern)))
            if not hits:
                sys.exit(f'import: {os.path.join(root, pattern)} not found (see --help)')
            return hits[-1]

        self.bodr = cml_atoms(one('bodr/usr/share/bodr/elements.xml'))
        self.bodr_isotopes = cml_isotopes(one('bodr/usr/share/bodr/isotopes.xml'))
        self.kalzium = cml_atoms(one('kalzium-data/usr/share/libkdeedu/data/elements.xml'))
        self.kalzium_isotopes = cml_isotopes(
            one('kalzium-data/usr/share/libkdeedu/data/isotopes.xml'))
        pymatgen = json.loads(read_bytes(one(
            'python3-pymatgen/usr/lib/python3/dist-packages/pymatgen/core/periodic_table.json')))
        self.pymatgen = {v['Atomic no']: v for v in pymatgen.values()
                         if 1 <= v['Atomic no'] <= ELEMENT_COUNT}
        self.exabyte = {v['atomic_number']: v for v in json.loads(read_bytes(one(
            'exabyte-io-periodic-table.js-*/package/periodic-table.json'))).values()
            if 1 <= v['atomic_number'] <= ELEMENT_COUNT}
        self.densities = self._periodictable_densities(one(
            'python3-periodictable/usr/lib/python3/dist-packages/periodictable/density.py'))
        self.gchem_radii = self._gchem_radii(one('libgcu0v5/usr/share/gchemutils/*/radii.xml'))
        self.symbol_of = {z: f['bo:symbol'] for z, f in self.bodr.items()}
        # second opinions: read for the cross-checks of --notes only, nothing of them is stored
        self.wiki = {}
        hits = sorted(glob.glob(os.path.join(root, 'node-periodic-table-*/package/elements.json')))
        if hits:
            self.wiki = {e['number']: e for e in json.loads(read_bytes(hits[-1]))
                         if 1 <= e['number'] <= ELEMENT_COUNT}
        self.activation = self._activation_half_lives(one(
            'python3-periodictable/usr/lib/python3/dist-packages/periodictable/activation.dat'))
        self.masses = {}
        for table in (self.bodr_isotopes, self.kalzium_isotopes):
            for key, fields in table.items():
                mass = number_or_none(fields.get('bo:exactMass', (None, None))[0])
                if mass:
                    self.masses[key] = mass

    @staticmethod
    def _periodictable_densities(path):
        # The table is a dict(...) literal in the module; read it without importing the package.
        tree = ast.parse(read_bytes(path).decode('utf-8'))
        for node in ast.walk(tree):
            if (isinstance(node, ast.Assign) and getattr(node.targets[0], 'id', '') ==
                    'element_densities'):
                out = {}
                for keyword in node.value.keywords:
                    value = ast.literal_eval(keyword.value)
                    out[keyword.arg] = value[0] if isinstance(value, tuple) else value
                return out
        sys.exit(f'import: no element_densities in {path}')

    @staticmethod
    def _activation_half_lives(path):
        """{(Z, A): seconds} of the ground-state products in the neutron activation table."""
        units = {'s': 1, 'm': 60, 'h': 3600, 'd': 86400, 'y': JULIAN_YEAR}
        out = {}
        for line in read_bytes(path).decode('latin-1').splitlines():
            cells = line.split('\t')
            if len(cells) < 10:
                continue
            match = re.fullmatch(r'([A-Z][a-z]?)-(\d+)', cells[7].strip())
            value = number_or_none(cells[8])
            if not match or not value or cells[9].strip() not in units:
                continue
            out[(match.group(1), int(match.group(2)))] = value * units[cells[9].strip()]
        return out

    @staticmethod
    def _gchem_radii(path):
        out = {}
        for element in read_xml(path).iter('element'):
            z = int(element.get('Z'))
            for radius in element.iter('radius'):
                if radius.get('type') != 'ionic' or radius.get('scale') != 'Shannon':
                    continue
                charge = int(radius.get('charge'))
                out.setdefault((z, charge), []).append(
                    (int(radius.get('cn')), radius.get('spin') or '',
                     float(radius.get('value')) / 100))
        return out


# ---------------------------------------------------------------- element fields

def shells_from_configuration(configuration, z):
    """Electrons per principal quantum number from '[Kr] 4d10 5s1'-style strings."""
    cores = {'He': 2, 'Ne': 10, 'Ar': 18, 'Kr': 36, 'Xe': 54, 'Rn': 86}
    counts = [0] * 8
    core = re.match(r'\s*\[?(He|Ne|Ar|Kr|Xe|Rn)\]?', configuration)
    rest = configuration
    if core:
        rest = configuration[core.end():]
        core_shells = {'He': [2], 'Ne': [2, 8], 'Ar': [2, 8, 8], 'Kr': [2, 8, 18, 8],
                       'Xe': [2, 8, 18, 18, 8], 'Rn': [2, 8, 18, 32, 18, 8]}[core.group(1)]
        for n, count in enumerate(core_shells, 1):
            counts[n] = count
        assert sum(core_shells) == cores[core.group(1)]
    for n, _, count in re.findall(r'(\d)([spdf])(\d+)', rest):
        counts[int(n)] += int(count)
    if sum(counts) != z:
        return None
    return counts[1:]


def shannon_radius(by_coordination):
    """Coordination VI (high spin) where there, else the nearest; None when no value."""
    if not by_coordination:
        return None

    def key(item):
        cn, spin, _ = item
        return (abs(cn - 6), cn, {'high': 0, '': 1, 'low': 2}.get(spin, 3))
    return sorted(by_coordination, key=key)[0][2]


ROMAN = {'I': 1, 'II': 2, 'III': 3, 'IV': 4, 'V': 5, 'VI': 6, 'VII': 7, 'VIII': 8, 'IX': 9,
         'X': 10, 'XI': 11, 'XII': 12, 'XIV': 14}


def pymatgen_shannon(entry, charge):
    table = (entry.get('Shannon radii') or {}).get(str(charge))
    if not table:
        return None
    items = []
    for coordination, spins in table.items():
        roman = re.match(r'[IVX]+', coordination).group(0)
        # square-planar and pyramidal forms only when nothing else has the same coordination
        extra = coordination != roman
        for spin, values in spins.items():
            spin_key = {'High Spin': 'high', 'Low Spin': 'low'}.get(spin, '')
            items.append((ROMAN[roman] + (0.01 if extra else 0), spin_key,
                          values['ionic_radius']))
    return shannon_radius(items)


def group_of(z):
    """The element's group, 1 to 18; None for the lanthanides and actinides after La and Ac."""
    if z <= 2:
        return {1: 1, 2: 18}[z]
    for start, length in ((87, 32), (55, 32), (37, 18), (19, 18), (11, 8), (3, 8)):
        if z >= start:
            offset = z - start
            break
    if length == 8:
        return offset + 1 if offset < 2 else offset + 11
    if length == 18:
        return offset + 1
    if offset < 3:
        return offset + 1
    return None if offset < 17 else offset - 13


def characteristic_state(z):
    """The highest state of the element's group, which its chemistry is known by (KMnO4,
    Re2O7, OsO4, H2SO4, HClO4); None for groups whose highest state is no rule (9 to 12, 18)
    and for the f-block."""
    group = group_of(z)
    if group is None:
        return None
    if group <= 8:
        return group
    if 13 <= group <= 17:
        return group - 10
    return None


# Elements whose group state no source lists, so that none is stored: the check names the others.
CHARACTERISTIC_UNLISTED = {8: 'oxygen has no +6', 9: 'fluorine has no +7', 26: 'iron has no +8',
                           104: 'no source has states', 105: 'no source has states',
                           106: 'no source has states', 107: 'no source has states'}


def unlisted_state_notes(z, listed):
    """CHARACTERISTIC_UNLISTED excuses an element from its group's state only while no source
    lists that state."""
    state = characteristic_state(z)
    if z in CHARACTERISTIC_UNLISTED and state in listed:
        return [f'{z} oxidation: a source lists {state:+d}, which CHARACTERISTIC_UNLISTED says '
                f'none does: decide in corrections.tsv']
    return []


def oxidation_states(z, src):
    """The ions as the chart lists them: highest state first, no state 0. The list of the first
    source that has one, with every common state that pymatgen names added, and the group's
    characteristic highest state where any source lists it. Where more than MAX_IONS result,
    the rare states make room (negative ones first, then the lowest): never a common state, the
    highest one or the characteristic one. Returns the states, their origin and the states that
    did not fit."""
    common = set(src.pymatgen[z].get('Common oxidation states') or []) - {0}
    states, origin = set(), 'none'
    for name, text in (('kalzium', src.kalzium[z].get('bo:oxidation')),
                       ('exabyte', src.exabyte[z].get('oxidation_states'))):
        if text is not None:
            states = {int(s) for s in re.findall(r'[-+]?\d+', str(text))} - {0}
        if states:
            origin = name
            break
    if common - states:
        origin = f'{origin}+pymatgen common' if states else 'pymatgen'
        states |= common
    characteristic = characteristic_state(z)
    listed = states | set(src.pymatgen[z].get('Oxidation states') or [])
    if characteristic and characteristic in listed and characteristic not in states:
        origin = f'{origin}+pymatgen group state' if states else 'pymatgen group state'
        states.add(characteristic)
    kept = common | {max(states, default=0), characteristic}
    rare = sorted(states - kept, key=lambda s: (s > 0, s))
    dropped = []
    while len(states) > MAX_IONS:
        state = rare.pop(0) if rare else min(states - {max(states), characteristic})
        states.discard(state)
        dropped.append(state)
    return sorted(states, reverse=True), origin, dropped


def specific_heat(z, src):
    joules = number_or_none(src.exabyte[z].get('specific_heat_J_g_mol'))
    if not joules:
        return 0, 'none'
    # the key says J/g/mol, the values are J/(g K)
    return float(decimal(joules / CALORIE, 4)), 'exabyte'


def density(z, src):
    symbol = src.symbol_of[z]
    if z in DIATOMIC_GASES or z in MONATOMIC_GASES:
        molar = number_or_none(src.exabyte[z]['atomic_weight']) * (2 if z in DIATOMIC_GASES
                                                                   else 1)
        grams_per_m3 = molar * ATMOSPHERE / (GAS_CONSTANT * DENSITY_TEMPERATURE)
        return float(decimal(grams_per_m3 / 1e6, 4)), 'gas-law'
    if src.densities.get(symbol):
        return src.densities[symbol], 'periodictable'
    value = number_or_none(src.exabyte[z].get('density_g_per_cm3'))
    if value:
        return value, 'exabyte'
    text = src.pymatgen[z].get('Density of solid') or ''
    value = number_or_none(text.split()[0]) if text else None
    if value:
        return float(decimal(value / 1000, 4)), 'pymatgen'
    return 0, 'none'


PARTICLES = {'de', 'von', 'van', 'del', 'da', 'di', 'la', 'le'}


def surname(full):
    words = full.replace('.', '. ').split()
    words = [w for w in words if w not in ('Sir',)]
    name = [words[-1]]
    for w in reversed(words[:-1]):
        if w in PARTICLES:
            name.insert(0, w)
        else:
            break
    return ' '.join(name), words


def shorten_discoverers(text):
    """Surnames in 16 characters: 'A. Name' for one, 'A & B' for two, 'A et al' beyond."""
    if not text or text == 'None':
        return ''
    people = [p.strip() for p in text.split(';') if p.strip()]
    more = any(p.lower().startswith('et al') for p in people)
    people = [p for p in people if not p.lower().startswith('et al')]
    full = [surname(p)[0] for p in people]
    bare = [n.split()[-1] for n in full]           # without 'von', 'de'
    forms = []
    if len(people) == 1 and not more:
        words = surname(people[0])[1]
        if words[0] != full[0].split()[0]:
            forms.append(f'{words[0][0]}. {full[0]}')
        forms += [full[0], bare[0]]
    elif len(people) == 2 and not more:
        forms += [f'{full[0]} & {full[1]}', f'{bare[0]} & {bare[1]}']
    elif len(people) == 3 and not more:
        forms += [f'{full[0]}, {full[1]} & {full[2]}', f'{bare[0]}, {bare[1]} & {bare[2]}']
    forms += [f'{full[0]} et al', f'{bare[0]} et al']
    for form in forms:
        if len(form) <= WIDTHS['discoverer']:
            return form
    return bare[0][:WIDTHS['discoverer']]


FAMILY = {'Alkali_Earth': 'Alkali metal', 'Alkaline_Earth': 'Alkaline earth metal',
          'Transition': 'Transition metal', 'Rare_Earth': 'Lanthanide (rare earth)',
          'Other_Metal': 'Post-transition metal', 'Metalloids': 'Metalloid',
          'Non-Metal': 'Non-metal', 'Halogen': 'Halogen', 'Noblegas': 'Noble gas'}
SHORT_FAMILY = {'Lanthanide (rare earth)': 'Lanthanide'}
# after 'Radioactive ', which every element without a stable isotope gets
RADIOACTIVE_FAMILY = {'Transition metal': 'trans. metal', 'Alkaline earth metal': 'alk. earth',
                      'Post-transition metal': 'metal', 'Lanthanide (rare earth)': 'lanthanide'}
RADIOACTIVE = 'Radioactive '


def describe(z, family, melting, boiling, has_stable):
    """The family, then the state at 293 K where it fits in 24 characters; an element without
    a stable isotope is 'Radioactive' and its family, shortened to fit."""
    # bodr files the actinides under Other_Metal
    text = 'Actinide' if z in ACTINIDES else FAMILY[family]
    if not has_stable:
        text = RADIOACTIVE + RADIOACTIVE_FAMILY.get(text, text.lower())
    if 'gas' not in text and boiling and boiling < DENSITY_TEMPERATURE:
        qualifier = 'gas'
    elif melting and melting < DENSITY_TEMPERATURE < (boiling or math.inf):
        qualifier = 'liquid'
    else:
        return text
    for form in (text, SHORT_FAMILY.get(text, text)):
        if len(f'{form}, {qualifier}') <= WIDTHS['description']:
            return f'{form}, {qualifier}'
    return text


# ---------------------------------------------------------------- isotopes

def parse_spin(text):
    """'1/2+' -> 0.5, '(3/2-)' -> 1.5; several candidates or none -> -1."""
    if text is None:
        return -1
    body = re.sub(r'[()+\-\s]', '', text)
    if not body or ',' in body or '>' in body or '<' in body:
        return -1
    match = re.fullmatch(r'(\d+)(/(\d+))?', body)
    if not match:
        return -1
    value = int(match.group(1)) / (int(match.group(3)) if match.group(3) else 1)
    return value


DECAY_NAMES = {
    'alpha': 'alpha', 'betaminus': 'beta-', 'betaplus': 'beta+', 'ec': 'EC',
    '2betaminus': '2beta-', 'proton': 'p', '2proton': '2p', 'neutron': 'n', '2neutron': '2n',
    'betaminusneutron': 'beta-,n', 'betaminus2neutron': 'beta-,2n',
    'betaminus3neutron': 'beta-,3n', 'betaminusalpha': 'beta-,a',
    'betaminusalphaneutron': 'b-,a,n', 'betaminusfission': 'beta-,SF',
    'betaminus3alpha': 'b-,3a', 'betaplusproton': 'beta+,p', 'betaplus2proton': 'beta+,2p',
    'betaplusalpha': 'beta+,a', 'betaplus2alpha': 'b+,2a', 'ecproton': 'EC,p',
    'ec2proton': 'EC,2p', 'ec3proton': 'EC,3p', 'ecalpha': 'EC,a', 'alphabetaminus': 'a,beta-',
}


def decay_branches(fields, from_kalzium):
    branches = {}
    for ref, (text, _) in fields.items():
        match = re.fullmatch(r'bo:(\w+)DecayLikeliness', ref)
        if not match:
            continue
        mode = match.group(1)
        if from_kalzium and mode == '2betaplus':
            mode = 'alpha'       # kalzium-data files alpha branches under this name
        share = number_or_none(text)
        if share is None:
            continue
        branches[mode] = max(branches.get(mode, 0), share)
    return branches


ELECTRON_PAIR = 2 * 0.000548579909   # u, the least mass excess that allows beta+
NO_INFERENCE_FROM = 98              # from californium on, fission competes unseen
DOMINANT_ENERGY_RATIO = 4


ATOMIC_MASS_MEV = 931.49410242     # MeV per u
HELIUM_4 = 4.002603254             # u
ALPHA_HINDRANCE = 100              # alpha counts only if it could be a hundredth of the decays


def alpha_half_life_floor(z, q):
    """A lower bound in seconds for the alpha half-life of a nucleus of charge z and alpha energy
    q MeV: the Viola-Seaborg systematics for even-even nuclei (Sobiczewski's constants), which
    odd nuclei only exceed."""
    exponent = (1.66175 * z - 8.5166) / math.sqrt(q) - 0.20228 * z - 33.9069
    return math.inf if exponent > 300 else 10 ** exponent


def allowed_modes(z, a, masses, seconds=None):
    """Decays the atomic masses allow, with their mass excess in u (None when not known).
    A partner of unknown mass counts as allowed, except where the isobar on the other side is
    known to lie lower: then the unknown one lies farther from the valley of stability and
    higher still. Alpha drops out where even its shortest likely half-life is a hundred times
    the one observed."""
    own = masses.get((z, a))

    def q(partner, extra=0.0):
        other = masses.get(partner)
        return None if own is None or other is None else own - other - extra
    beta, capture = q((z + 1, a)), q((z - 1, a))
    alpha = q((z - 2, a - 4), masses.get((2, 4), HELIUM_4))
    if beta is None and capture is not None and capture > 0:
        beta = -1.0
    if capture is None and beta is not None and beta > 0:
        capture = -1.0
    if alpha is not None and alpha > 0 and seconds:
        if alpha_half_life_floor(z, alpha * ATOMIC_MASS_MEV) > ALPHA_HINDRANCE * seconds:
            alpha = -1.0
    return {mode: value for mode, value in (('betaminus', beta), ('ec', capture),
                                            ('alpha', alpha)) if value is None or value > 0}


def decay_mode(z, a, seconds, branches, masses):
    """The largest branch; EC and beta+ together count as one. When the listed branches are
    the smaller part, the rest is the one decay the masses still allow; '' when unknown."""
    groups = dict(branches)
    if 'ec' in groups and 'betaplus' in groups:
        groups['ec,betaplus'] = groups.pop('ec') + groups.pop('betaplus')
    if groups:
        mode, share = max(groups.items(), key=lambda item: item[1])
        if share >= 50:
            if mode == 'ec':
                # the files' EC often stands for EC and beta+ together; the masses tell
                q = allowed_modes(z, a, masses).get('ec')
                if q is not None and q > ELECTRON_PAIR:
                    return 'EC,beta+', 'listed+masses'
            return ('EC,beta+' if mode == 'ec,betaplus' else DECAY_NAMES[mode]), 'listed'
    if z >= NO_INFERENCE_FROM or seconds < 1e-3:
        return '', 'unknown'   # particle emission and fission are not in the masses' reach
    listed = set(branches)
    candidates = {m: q for m, q in allowed_modes(z, a, masses, seconds).items()
                  if m not in listed and not (m == 'ec' and 'betaplus' in listed)}
    if set(candidates) == {'betaminus', 'ec'} and None not in candidates.values():
        # both ways open, as for many odd-odd nuclei: a four times larger energy release
        # outweighs the other by a large factor of phase space
        low, high = sorted(candidates, key=candidates.get)
        if candidates[high] >= DOMINANT_ENERGY_RATIO * candidates[low]:
            candidates = {high: candidates[high]}
    if len(candidates) != 1:
        return '', 'unknown'
    mode, q = candidates.popitem()
    if mode == 'ec' and q is not None and q > ELECTRON_PAIR:
        return 'EC,beta+', 'masses'
    return DECAY_NAMES[mode], 'masses'


UNIT_SECONDS = {'y': JULIAN_YEAR, 'd': 86400, 'h': 3600, 'min': 60, 's': 1, 'ms': 1e-3,
                '\u00b5s': 1e-6, 'ns': 1e-9}


def render_half_life(seconds):
    """'3.1 ms', '8.02 d', '5.27 y', '4.47E9 y': three significant digits, in the largest unit
    that leaves at least 1 after rounding."""
    def rounded(value):
        return float(f'{value:.3g}')

    def plain(value):
        return f'{int(value)}' if value >= 1000 or value == int(value) else f'{value:g}'

    def exponent_form(value, unit):
        mantissa, exponent = f'{value:.2e}'.split('e')
        return f'{mantissa.rstrip("0").rstrip(".")}E{int(exponent)} {unit}'

    years = rounded(seconds / JULIAN_YEAR)
    if years >= 1e4:
        return exponent_form(seconds / JULIAN_YEAR, 'y')
    if years >= 1:
        return f'{plain(years)} y'
    for unit, size in (('d', 86400), ('h', 3600), ('min', 60), ('s', 1), ('ms', 1e-3),
                       ('\u00b5s', 1e-6), ('ns', 1e-9)):
        value = rounded(seconds / size)
        if value >= 1:
            return f'{plain(value)} {unit}'
    return exponent_form(seconds, 's')


def isotope_candidates(z, src):
    """Every isotope of element z that the sources describe, with the values we store. Those
    kalzium-data lists without a half-life (found by their masses, measured since) come in
    once corrections.tsv gives them one."""
    out = []
    for (iz, a), kal in sorted(src.kalzium_isotopes.items()):
        if iz != z:
            continue
        bodr = src.bodr_isotopes.get((z, a), {})
        origin = {}

        def pick(ref):
            for name, fields in (('kalzium', kal), ('bodr', bodr)):
                text = fields.get(ref, (None, None))[0]
                if text not in (None, ''):
                    origin[ref] = name
                    return text
            return None

        mass = pick('bo:exactMass')
        abundance = number_or_none(pick('bo:relativeAbundance')) or 0
        spin = parse_spin(pick('bo:spin'))
        seconds = None
        text = kal.get('bo:halfLife', (None, None))[0]
        if text and not re.fullmatch(r'[-+]?\d+(\.\d*)?([eE][-+]?\d+)?', text.strip()):
            text = None            # a damaged value such as '7-86e-22'
        if text:
            seconds = float(text)
            # kalzium-data copied bodr's values in years as if they were seconds
            if bodr.get('bo:halfLife', (None, None))[1] == 'units:y':
                seconds *= JULIAN_YEAR
                origin['half'] = 'kalzium, years per bodr'
            else:
                origin['half'] = 'kalzium'
        elif bodr.get('bo:halfLife', (None, None))[0]:
            value, unit = bodr['bo:halfLife']
            seconds = float(value) * (JULIAN_YEAR if unit == 'units:y' else 1)
            origin['half'] = 'bodr'
        branches, branch_origin = decay_branches(kal, True), 'kalzium'
        if not branches:
            branches, branch_origin = decay_branches(bodr, False), 'bodr'
        origin_of_branches = branch_origin if branches else 'none'
        stable = abundance > 0 and (seconds is None or
                                    seconds / JULIAN_YEAR > STABLE_BEYOND_YEARS)
        out.append({
            'number': z, 'mass_number': a, 'abundance': abundance, 'mass': mass,
            'spin': spin, 'seconds': seconds, 'branches': branches,
            'branch_origin': origin_of_branches,
            'kind': 'stable' if stable else 'unstable', 'origin': origin,
        })
    return out


def isotope_origin(iso):
    origin = {name: iso['origin'][ref] for ref, name in (
        ('bo:exactMass', 'mass'), ('bo:relativeAbundance', 'abundance'), ('bo:spin', 'spin'),
        ('half', 'half_life')) if ref in iso['origin']}
    if iso['kind'] == 'unstable' and iso['decay_mode']:
        origin['decay_mode'] = iso['decay_origin']
    for column in ('kind', 'abundance', 'spin', 'half_life', 'decay_mode'):
        if iso['origin'].get(column) == 'corrections':
            origin[column] = 'corrections'
    if iso['kind'] == 'stable':
        origin.pop('half_life', None)
    return ';'.join(f'{k}={v}' for k, v in origin.items())


def select_isotopes(candidates):
    stable = sorted((i for i in candidates if i['kind'] == 'stable'),
                    key=lambda i: i['mass_number'])[:MAX_STABLE]
    # an omitted isotope keeps its place, so that no shorter-lived one moves up into it
    unstable = [i for i in candidates if i['kind'] in ('unstable', 'omitted') and i['seconds']]
    natural = sorted((i for i in unstable if i['abundance'] > 0),
                     key=lambda i: -i['seconds'])
    others = sorted((i for i in unstable if i['abundance'] == 0),
                    key=lambda i: (-i['seconds'], i['mass_number']))
    chosen = (natural + others)[:MAX_UNSTABLE]
    return stable, [i for i in chosen if i['kind'] == 'unstable']


# ---------------------------------------------------------------- corrections

def read_corrections(path):
    rows = read_tsv(path, ['number', 'field', 'value', 'reason'])
    seen = set()
    for row in rows:
        if not row['reason'].strip():
            sys.exit(f'{path}: element {row["number"]} field {row["field"]}: no reason given')
        if (row['number'], row['field']) in seen:
            sys.exit(f'{path}: element {row["number"]} field {row["field"]}: decided twice')
        seen.add((row['number'], row['field']))
    return rows


def apply_isotope_corrections(candidates, corrections):
    if not candidates:
        return
    by_key = {(i['number'], i['mass_number']): i for i in candidates}
    for row in corrections:
        parts = row['field'].split(':')
        if parts[0] != 'isotope':
            continue
        key = (int(row['number']), int(parts[1]))
        if key[0] != candidates[0]['number']:
            continue
        if key not in by_key:
            sys.exit(f'corrections: element {key[0]} has no isotope {key[1]}')
        iso, column, value = by_key[key], parts[2], row['value']
        if column == 'kind':
            if value not in ('stable', 'unstable', 'omitted'):
                sys.exit(f'corrections: isotope {key[0]}-{key[1]}: kind {value!r}')
            iso['kind'] = value      # an omitted isotope is not stored
        elif column == 'spin':
            iso['spin'] = float(value)
        elif column == 'abundance':
            iso['abundance'] = float(value)
        elif column == 'decay_mode':
            iso['decay_mode_fixed'] = value
        elif column == 'half_life':
            iso['decided_half_life'] = True
            if iso['seconds'] and render_half_life(iso['seconds']) == value:
                # the imported value, checked against a disagreeing source and kept
                iso['origin']['half'] += ', checked'
                continue
            number, unit = value.split(' ')
            iso['half_life_fixed'] = value
            iso['seconds'] = float(number) * UNIT_SECONDS[unit]
        else:
            sys.exit(f'corrections: isotope column {column} cannot be corrected')
        iso['origin'][column] = 'corrections'


# ---------------------------------------------------------------- cross-checks

# a disagreement beyond max(absolute, relative * value) is listed; all figures in table units
TOLERANCES = {'weight': (0.05, 0), 'melting': (10, 0.015), 'boiling': (10, 0.015),
              'density': (0, 0.03), 'electronegativity': (0.06, 0), 'ionization': (0, 0.01),
              'specific_heat': (0, 0.06)}
KJ_PER_MOL_PER_EV = 96.4853
MOLECULES = {1: 2, 7: 2, 8: 2, 9: 2, 17: 2, 35: 2, 53: 2}    # atoms per molecule
UNIT_RATIOS = {'minutes': 60, 'hours': 3600, 'days': 86400, 'years': JULIAN_YEAR}


def kelvin_text(text):
    """'1687 K' or 'about 1800 K' from pymatgen; None for 'no data K'."""
    match = re.fullmatch(r'(about )?(\d+(\.\d+)?) K', (text or '').strip())
    return float(match.group(2)) if match else None


def other_opinions(z, src):
    """{column: {source: value}}: what every source says of each numeric column, in the
    tables' units, whether or not the import takes it."""
    bodr, kal, pym, exa, wiki = (src.bodr[z], src.kalzium[z], src.pymatgen[z], src.exabyte[z],
                                 src.wiki.get(z, {}))
    num = number_or_none
    weight = num(exa.get('atomic_weight')) or num(bodr.get('bo:mass')) or 1
    gas = z in DIATOMIC_GASES or z in MONATOMIC_GASES

    def scaled(value, factor):
        return value * factor if isinstance(value, (int, float)) and value else None
    out = {
        'weight': {'bodr': num(bodr.get('bo:mass')), 'kalzium': num(kal.get('bo:mass')),
                   'pymatgen': pym.get('Atomic mass'), 'exabyte': num(exa.get('atomic_weight')),
                   'node-periodic-table': wiki.get('atomic_mass')},
        'density': {'node-periodic-table':
                    # gases at 273.15 K in g/L there
                    scaled(wiki.get('density'), 273.15 / DENSITY_TEMPERATURE / 1000 if gas else 1)},
        'electronegativity': {'bodr': num(bodr.get('bo:electronegativityPauling')),
                              'kalzium': num(kal.get('bo:electronegativityPauling')),
                              'pymatgen': pym.get('X'),
                              'exabyte': num(exa.get('pauling_negativity')),
                              'node-periodic-table': wiki.get('electronegativity_pauling')},
        'ionization': {'bodr': num(bodr.get('bo:ionization')),
                       'kalzium': num(kal.get('bo:ionization')),
                       'pymatgen': (pym.get('Ionization energies') or [None])[0],
                       'exabyte': scaled(num(exa.get('first_ionizing_kJ_mol')),
                                         1 / KJ_PER_MOL_PER_EV),
                       'node-periodic-table': scaled((wiki.get('ionization_energies') or
                                                      [None])[0], 1 / KJ_PER_MOL_PER_EV)},
        'specific_heat': {'exabyte': scaled(num(exa.get('specific_heat_J_g_mol')), 1 / CALORIE),
                          'node-periodic-table': scaled(wiki.get('molar_heat'), 1 / (
                              weight * MOLECULES.get(z, 1) * CALORIE))},
    }
    if not gas:      # the other tables give gases' liquid densities
        out['density'].update({
            'periodictable': src.densities.get(src.symbol_of[z]),
            'exabyte': num(exa.get('density_g_per_cm3')),
            'pymatgen': scaled(num((pym.get('Density of solid') or '').split(' ')[0] or None),
                               1 / 1000)})
    for column, ref, key, wiki_key in (('melting', 'bo:meltingpoint', 'Melting point', 'melt'),
                                       ('boiling', 'bo:boilingpoint', 'Boiling point', 'boil')):
        out[column] = {'bodr': num(bodr.get(ref)), 'kalzium': num(kal.get(ref)),
                       'pymatgen': kelvin_text(pym.get(key)),
                       'exabyte': num(exa.get(f'{column}_point_K')),
                       'node-periodic-table': wiki.get(wiki_key)}
    return out


def disagreements(column, stored, opinions):
    """The sources whose figure is further from the stored one than the column allows, and, for
    a value stored as 0 (no data), every source that has one."""
    absolute, relative = TOLERANCES[column]
    out = {}
    for source, value in opinions.items():
        if not isinstance(value, (int, float)) or isinstance(value, bool) or \
                math.isnan(value) or value <= 0:
            continue
        if stored == 0 or abs(value - stored) > max(absolute, relative * stored):
            out[source] = value
    return out


def cross_check_notes(z, row, src, decided):
    """A note for every numeric column of element z on which a source disagrees, unless a
    row of corrections.tsv has decided it."""
    notes = []
    for column, opinions in other_opinions(z, src).items():
        if column in decided:
            continue
        stored = float(row[column])
        found = disagreements(column, stored, opinions)
        if found:
            others = ', '.join(f'{s} {decimal(v, 5)}' for s, v in found.items())
            # a temperature 273 K off is a Celsius figure taken as kelvin, or the reverse
            celsius = column in ('melting', 'boiling') and stored and any(
                abs(abs(v - stored) - 273.15) < 3 for v in found.values())
            notes.append(f'{z} {column}: stored {row[column]}, {others}' +
                         (': 273 K apart, Celsius taken as kelvin' if celsius else '') +
                         ': decide in corrections.tsv')
    return notes


def half_life_notes(z, a, seconds, others):
    """A note for every source whose half-life of (z, a) differs from the stored one by more
    than 5 per cent; a ratio near 60, 3600, 86400 or a year names a unit error."""
    notes = []
    for source, other in others.items():
        if not seconds or not other:
            continue
        ratio = max(seconds, other) / min(seconds, other)
        if ratio <= 1.05:
            continue
        unit = next((name for name, size in UNIT_RATIOS.items()
                     if abs(ratio / size - 1) < 0.05), '')
        notes.append(f'{z}-{a} half-life: stored {render_half_life(seconds)}, {source} '
                     f'{render_half_life(other)}' +
                     (f': {unit} taken as a smaller unit' if unit else '') +
                     ': decide in corrections.tsv')
    return notes


def decay_family(mode):
    """The first decay of a mode, EC and beta+ as one (both go down the isobar)."""
    first = mode.split(',')[0]
    return 'EC' if first in ('EC', 'beta+') else first


def second_opinion_notes(z, iso, mode, src):
    """A note when bodr's branches give another main decay than the one stored: the two files
    often share a figure, so where they part one of them is wrong."""
    if iso['branch_origin'] != 'kalzium':
        return []
    bodr = decay_branches(src.bodr_isotopes.get((z, iso['mass_number']), {}), False)
    if not bodr:
        return []
    other, _ = decay_mode(z, iso['mass_number'], iso['seconds'], bodr, src.masses)
    if not other or not mode or decay_family(other) == decay_family(mode):
        return []
    return [f'{z}-{iso["mass_number"]} decay: stored {mode}, bodr {other}: decide in '
            f'corrections.tsv']


def surnames(discoverer):
    """The names in a stored discoverer text: 'Ramsay & Travers' -> ['Ramsay', 'Travers']."""
    words = re.sub(r'\bet al\b|&|,', ' ', discoverer).split()
    return [w for w in words if len(w) > 2 and not w.endswith('.') and w not in PARTICLES]


def discovery_notes(z, row, corrections):
    """Year and discoverer must name one event: every dated element needs a year row in
    corrections.tsv whose reason names the event and the stored discoverer."""
    if row['year'] == '0':
        return []
    reasons = [c['reason'] for c in corrections
               if int(c['number']) == z and c['field'] == 'year']
    if not reasons:
        return [f'{z} year {row["year"]}, discoverer {row["discoverer"]!r}: not yet checked '
                f'as one event (a year row in corrections.tsv)']
    names = surnames(row['discoverer'])
    if not names or not all(n in reasons[0] for n in names):
        return [f'{z} year {row["year"]}: the reason does not name the discoverer '
                f'{row["discoverer"]!r}']
    return []


# ---------------------------------------------------------------- import

def build(src, corrections):
    elements, isotopes, notes = [], [], []
    for z in range(1, ELEMENT_COUNT + 1):
        bodr, kal, pym, exa = src.bodr[z], src.kalzium[z], src.pymatgen[z], src.exabyte[z]
        origin = {}
        row = {'number': str(z), 'name': bodr['bo:name'], 'symbol': bodr['bo:symbol']}
        origin['name'] = origin['symbol'] = 'bodr'

        weight = number_or_none(exa.get('atomic_weight'))
        row['weight'] = decimal(weight) if weight else '0'
        origin['weight'] = 'exabyte'

        shells = shells_from_configuration(kal.get('bo:electronicConfiguration') or '', z)
        origin['shells'] = 'kalzium'
        if shells is None:
            notes.append(f'{z}: configuration does not sum to Z')
            shells, origin['shells'] = [0] * 7, 'none'
        row['shells'] = ' '.join(str(s) for s in shells)

        states, origin['oxidation'], dropped = oxidation_states(z, src)
        if dropped:
            notes.append(f'{z} oxidation: no room for {dropped}')
        entries, radius_origins = [], set()
        for state in states:
            radius = pymatgen_shannon(pym, state)
            if radius is not None:
                radius_origins.add('pymatgen')
            gchem = shannon_radius(src.gchem_radii.get((z, state)))
            if radius is None and gchem is not None:
                radius = gchem
                radius_origins.add('gchemutils')
            elif radius is not None and gchem is not None and abs(radius - gchem) > 0.006:
                notes.append(f'{z} {state:+d}: pymatgen {radius} gchemutils {gchem}')
            entries.append((state, max(radius or 0, 0)))
        origin['ionic_radius'] = '+'.join(sorted(radius_origins)) or 'none'
        # one scale for the whole column: Slater's empirical radii (pymatgen's "Atomic
        # radius"), which have no noble gases; pymatgen fills argon from a calculated scale
        atomic = number_or_none(pym.get('Atomic radius')) if group_of(z) != 18 else None
        origin['atomic_radius'] = 'pymatgen' if atomic else 'none'
        entries.append((0, atomic or 0))
        row['oxidation'] = ' '.join(f'{s}:{decimal(r)}' for s, r in entries)

        for column, ref, key in (('melting', 'bo:meltingpoint', 'Melting point'),
                                 ('boiling', 'bo:boilingpoint', 'Boiling point')):
            value, origin[column] = number_or_none(bodr.get(ref)), 'bodr'
            if not value:
                # only plain kelvin figures; 'about 1900 K' is an estimate
                text = pym.get(key) or ''
                value = float(text[:-2]) if re.fullmatch(r'\d+(\.\d+)? K', text) else None
                origin[column] = 'pymatgen'
            row[column] = str(int(round(value))) if value else '0'
            if not value:
                origin[column] = 'none'

        value, origin['density'] = density(z, src)
        row['density'] = decimal(value) if value else '0'
        for column, ref, fallback in (
                ('electronegativity', 'bo:electronegativityPauling', pym.get('X')),
                ('ionization', 'bo:ionization', (pym.get('Ionization energies') or [None])[0])):
            value, origin[column] = number_or_none(bodr.get(ref)), 'bodr'
            if not value and fallback and not math.isnan(fallback):
                value, origin[column] = fallback, 'pymatgen'
            row[column] = decimal(value) if value else '0'
            if not value:
                origin[column] = 'none'
        value, origin['specific_heat'] = specific_heat(z, src)
        row['specific_heat'] = decimal(value) if value else '0'

        year = int(number_or_none(bodr.get('bo:discoveryDate')) or 0)
        row['year'] = str(year)
        origin['year'] = 'bodr'
        row['discoverer'] = shorten_discoverers(bodr.get('bo:discoverers'))
        origin['discoverer'] = 'bodr' if row['discoverer'] else 'none'
        row['sources'] = ''
        origin['sources'] = 'none'

        candidates = isotope_candidates(z, src)
        apply_isotope_corrections(candidates, corrections)
        stable, unstable = select_isotopes(candidates)
        if not stable and unstable and not any(i['abundance'] > 0 for i in unstable):
            # no stable isotope and no natural mixture: the mass of the longest-lived isotope
            longest = max(unstable, key=lambda i: i['seconds'])
            row['weight'] = decimal(round(float(longest['mass']), 4))
            origin['weight'] = (f'{longest["origin"].get("bo:exactMass", "none")} mass of '
                                f'isotope {longest["mass_number"]}')
        row['description'], origin['description'] = '', 'bodr family'

        decided = set()
        for column, value in [(c['field'], c['value']) for c in corrections
                              if int(c['number']) == z and not c['field'].startswith('isotope:')]:
            if column not in ELEMENT_COLUMNS or column in ('number', 'origin'):
                sys.exit(f'corrections: element {z}: no column {column}')
            # a row that repeats the imported value records a decision to keep it
            origin[column] = f'{origin[column]}, checked' if row[column] == value else \
                'corrections'
            row[column] = value
            decided.add(column)
        if 'description' not in decided:
            row['description'] = describe(z, bodr.get('bo:family'), float(row['melting']),
                                          float(row['boiling']), bool(stable))
        # the longest-lived isotope's mass is checked by the table check instead
        notes += cross_check_notes(z, row, src, decided | ({'weight'} if ' mass of isotope' in
                                                           origin['weight'] else set()))
        notes += discovery_notes(z, row, corrections)
        kept = {int(entry.split(':')[0]) for entry in row['oxidation'].split()}
        notes += unlisted_state_notes(z, set(pym.get('Oxidation states') or []) | set(states))
        lost = set(pym.get('Common oxidation states') or []) - kept - {0}
        if lost:
            notes.append(f'{z} oxidation: the common states {sorted(lost)} are missing: decide in '
                         f'corrections.tsv')
        row['origin'] = ';'.join(f'{k}={v}' for k, v in origin.items())
        elements.append(row)

        for iso in stable + unstable:
            out = {'number': str(z), 'kind': iso['kind'], 'mass_number': str(iso['mass_number']),
                   'abundance': decimal(iso['abundance']), 'mass': iso['mass'],
                   'spin': decimal(iso['spin']), 'half_life': '', 'decay_mode': ''}
            iso['decay_mode'] = ''
            if iso['kind'] == 'unstable':
                out['half_life'] = iso.get('half_life_fixed') or render_half_life(iso['seconds'])
                mode, how = decay_mode(z, iso['mass_number'], iso['seconds'], iso['branches'],
                                       src.masses)
                iso['decay_origin'] = {'listed': iso['branch_origin'],
                                       'listed+masses': f'{iso["branch_origin"]}+masses',
                                       'masses': 'masses' if not iso['branches'] else
                                       f'{iso["branch_origin"]}+masses'}.get(how)
                if 'decay_mode_fixed' in iso:
                    mode, iso['decay_origin'] = iso['decay_mode_fixed'], 'corrections'
                else:
                    notes += second_opinion_notes(z, iso, mode, src)
                iso['decay_mode'] = out['decay_mode'] = mode
                if how == 'masses':
                    notes.append(f'{z}-{iso["mass_number"]}: {mode} from the masses, '
                                 f'listed {iso["branches"]}')
                if not mode:
                    notes.append(f'{z}-{iso["mass_number"]} {out["half_life"]}: main decay '
                                 f'unknown, listed {iso["branches"]}')
            out['origin'] = isotope_origin(iso)
            isotopes.append(out)
            if iso['kind'] == 'unstable' and not iso.get('decided_half_life'):
                a = iso['mass_number']
                text, unit = src.bodr_isotopes.get((z, a), {}).get('bo:halfLife', (None, None))
                bodr_seconds = number_or_none(text)
                if bodr_seconds and unit == 'units:y':
                    bodr_seconds *= JULIAN_YEAR
                notes += half_life_notes(z, a, iso['seconds'], {
                    'activation table': src.activation.get((src.symbol_of[z], a)),
                    'bodr': bodr_seconds})
    return elements, isotopes, notes


# ---------------------------------------------------------------- tables

def read_tsv(path, columns):
    with open(path, encoding='utf-8', newline='') as f:
        lines = f.read().split('\n')
    if lines and lines[-1] == '':
        lines.pop()
    if not lines or lines[0].split('\t') != columns:
        sys.exit(f'{path}: header must be {" ".join(columns)}')
    rows = []
    for number, line in enumerate(lines[1:], 2):
        if line.startswith('#') and 'corrections' in path:
            continue
        cells = line.split('\t')
        if len(cells) != len(columns):
            sys.exit(f'{path}:{number}: {len(cells)} columns, expected {len(columns)}')
        rows.append(dict(zip(columns, cells)))
    return rows


def write_tsv(path, columns, rows):
    with open(path, 'w', encoding='utf-8', newline='') as f:
        f.write('\t'.join(columns) + '\n')
        for row in rows:
            f.write('\t'.join(row[c] for c in columns) + '\n')


# ---------------------------------------------------------------- check

INT16 = (-32768, 32767)


def check_tables(data_dir):
    """Every rule the packer and the program rely on; returns a list of problems."""
    problems = []
    elements = read_tsv(os.path.join(data_dir, 'elements.tsv'), ELEMENT_COLUMNS)
    isotopes = read_tsv(os.path.join(data_dir, 'isotopes.tsv'), ISOTOPE_COLUMNS)

    def problem(z, field, text):
        problems.append(f'element {z}, {field}: {text}')

    def as_float(z, field, text, low, high):
        try:
            value = float(text)
        except ValueError:
            problem(z, field, f'{text!r} is not a number')
            return None
        if not math.isfinite(value) or not low <= value <= high:
            problem(z, field, f'{text} outside {low} to {high}')
        elif value != 0 and float32(value) == 0:
            problem(z, field, f'{text} vanishes in single precision')
        return value

    def as_int(z, field, text, low, high):
        if not re.fullmatch(r'-?\d+', text):
            problem(z, field, f'{text!r} is not an integer')
            return None
        value = int(text)
        if not low <= value <= high:
            problem(z, field, f'{value} outside {low} to {high}')
        return value

    def check_text(z, field, text, required=False):
        if required and not text.strip():
            problem(z, field, 'empty')
        if len(text) > WIDTHS[field]:
            problem(z, field, f'{text!r} is {len(text)} characters, at most {WIDTHS[field]}')
        if text != text.strip():
            problem(z, field, f'{text!r} has leading or trailing blanks')
        try:
            encoded = text.encode('cp437')
        except UnicodeEncodeError:
            problem(z, field, f'{text!r} has a character code page 437 lacks')
        else:
            if any(b < 32 or b == 127 for b in encoded):
                problem(z, field, f'{text!r} has a control character')

    if [e['number'] for e in elements] != [str(z) for z in range(1, ELEMENT_COUNT + 1)]:
        problems.append(f'elements.tsv: rows must be numbers 1 to {ELEMENT_COUNT} in order')
    for e in elements:
        z = e['number']
        check_text(z, 'name', e['name'], True)
        check_text(z, 'symbol', e['symbol'], True)
        check_text(z, 'discoverer', e['discoverer'])
        check_text(z, 'sources', e['sources'])
        check_text(z, 'description', e['description'], True)
        as_float(z, 'weight', e['weight'], 1, 300)
        shells = e['shells'].split(' ')
        if len(shells) != 7:
            problem(z, 'shells', f'{len(shells)} numbers, expected 7')
        else:
            counts = [as_int(z, 'shells', s, 0, 32) for s in shells]
            if None not in counts and sum(counts) != int(z):
                problem(z, 'shells', f'sum {sum(counts)}, expected {z}')
        entries = e['oxidation'].split(' ')
        if len(entries) > 8:
            problem(z, 'oxidation', f'{len(entries)} entries, at most 8')
        zero_at = None
        for index, entry in enumerate(entries):
            if not re.fullmatch(r'-?\d+:[0-9.]+', entry):
                problem(z, 'oxidation', f'entry {entry!r} is not state:radius')
                continue
            state, radius = entry.split(':')
            state = as_int(z, 'oxidation', state, -8, 8)
            as_float(z, 'oxidation', radius, 0, 5)
            if state == 0 and zero_at is None:
                zero_at = index
        if zero_at != len(entries) - 1:
            problem(z, 'oxidation', 'the state-0 entry (atomic radius) must come last, once')
        melting = as_int(z, 'melting', e['melting'], 0, INT16[1])
        boiling = as_int(z, 'boiling', e['boiling'], 0, INT16[1])
        if melting and boiling and boiling < melting:
            # at 1 atm: an element that sublimes has no melting point, its boiling point is
            # the sublimation point
            problem(z, 'boiling', f'{boiling} below the melting point {melting}')
        as_float(z, 'density', e['density'], 0, 25)
        as_float(z, 'electronegativity', e['electronegativity'], 0, 4)
        as_float(z, 'ionization', e['ionization'], 0, 30)
        as_float(z, 'specific_heat', e['specific_heat'], 0, 4)
        year = as_int(z, 'year', e['year'], 0, 2000)
        if year is not None and 0 < year < 100:
            problem(z, 'year', f'{year} has fewer than three digits')
        if not re.fullmatch(r'[a-z_]+=[^;=]+(;[a-z_]+=[^;=]+)*', e['origin']):
            problem(z, 'origin', f'{e["origin"]!r} is not field=source pairs')

    names = {e['number']: e for e in elements}
    seen, last_number = {}, 0
    for iso in isotopes:
        z = iso['number']
        field = f'isotope {iso["mass_number"]}'
        number = as_int(z, field, z, 1, ELEMENT_COUNT)
        if number is None:
            continue
        if number < last_number:
            problem(z, field, 'isotope rows must be grouped by element in order')
        last_number = number
        if iso['kind'] not in ('stable', 'unstable'):
            problem(z, field, f'kind {iso["kind"]!r}')
            continue
        group = seen.setdefault((number, iso['kind']), [])
        if iso['kind'] == 'unstable' and seen.get((number, 'stable')) is not None and \
                isotopes.index(iso) < max(isotopes.index(x) for x in seen[(number, 'stable')]):
            problem(z, field, 'stable rows must come before unstable rows')
        a = as_int(z, field, iso['mass_number'], max(1, number), 300)
        if a is not None and a in [int(x['mass_number']) for x in group
                                   if re.fullmatch(r'-?\d+', x['mass_number'])]:
            problem(z, field, 'listed twice')
        group.append(iso)
        abundance = as_float(z, field + ' abundance', iso['abundance'], 0, 100)
        mass = as_float(z, field + ' mass', iso['mass'], 1, 300)
        if a is not None and mass is not None and abs(mass - a) > 0.5:
            problem(z, field, f'mass {mass} far from mass number {a}')
        spin = as_float(z, field + ' spin', iso['spin'], -1, 20)
        if spin is not None and spin != -1 and (spin < 0 or spin * 2 != int(spin * 2)):
            problem(z, field, f'spin {spin} is not a multiple of 0.5')
        for column in ('half_life', 'decay_mode'):
            if len(iso[column]) > WIDTHS[column]:
                problem(z, field, f'{column} {iso[column]!r} longer than {WIDTHS[column]}')
            try:
                iso[column].encode('cp437')
            except UnicodeEncodeError:
                problem(z, field, f'{column} {iso[column]!r} not in code page 437')
        if iso['kind'] == 'stable':
            if iso['half_life'] or iso['decay_mode']:
                problem(z, field, 'a stable isotope has no half-life or decay mode')
            if abundance == 0:
                problem(z, field, 'stable isotope without abundance')
        elif not iso['half_life']:
            problem(z, field, 'unstable isotope without half-life')
    for (number, kind), group in seen.items():
        limit = MAX_STABLE if kind == 'stable' else MAX_UNSTABLE
        if len(group) > limit:
            problem(number, f'{kind} isotopes', f'{len(group)}, at most {limit}')
        if kind == 'unstable':
            natural = [float(i['abundance']) > 0 for i in group]
            if natural != sorted(natural, reverse=True):
                problem(number, 'unstable isotopes', 'naturally occurring ones must come first')
    for z in range(1, ELEMENT_COUNT + 1):
        total = sum(float(i['abundance']) for i in isotopes if int(i['number']) == z)
        if total and not 99 <= total <= 100.5:
            problem(z, 'isotopes', f'abundances add up to {total:.4f} per cent')
        if str(z) in names:
            problems += radioactive_element_problems(names[str(z)], seen.get((z, 'stable'), []),
                                                     seen.get((z, 'unstable'), []))
    corrections_path = os.path.join(data_dir, 'corrections.tsv')
    corrections = read_corrections(corrections_path) if os.path.exists(corrections_path) else []
    problems += consistency_problems(elements, isotopes, corrections)
    return problems


def half_life_seconds(text):
    """'5.27 y', '3.1 ms', '4.47E9 y' back to seconds; None when it is no such text."""
    match = re.fullmatch(r'(\d+(\.\d+)?(E-?\d+)?) (\S+)', text)
    if not match or match.group(4) not in UNIT_SECONDS:
        return None
    return float(match.group(1)) * UNIT_SECONDS[match.group(4)]


def radioactive_element_problems(element, stable, unstable):
    """An element without a stable isotope says so in its description and, unless it occurs
    in nature as a mixture of its own (Th, Pa, U), weighs what its longest-lived stored
    isotope weighs."""
    z, problems = element['number'], []
    marked = element['description'].startswith(RADIOACTIVE)
    if marked == bool(stable):
        problems.append(f'element {z}, description: {element["description"]!r} ' +
                        ('says radioactive beside stable isotopes' if stable else
                         f'lacks {RADIOACTIVE.strip()!r}, as no isotope is stable'))
    if stable or not unstable or any(float(i['abundance']) > 0 for i in unstable):
        return problems
    timed = [(half_life_seconds(i['half_life']) or 0, i) for i in unstable]
    seconds, longest = max(timed, key=lambda item: item[0])
    try:
        off = abs(float(element['weight']) - float(longest['mass']))
    except ValueError:
        return problems                  # named by the number checks
    if off > 0.00051:
        problems.append(f'element {z}, weight: {element["weight"]} is not the mass '
                        f'{longest["mass"]} of the longest-lived isotope, '
                        f'{longest["mass_number"]} ({longest["half_life"]})')
    return problems


# The one evaluation of half-lives that the corrections cite: NUBASE2020 (F.G. Kondev et al.,
# Chinese Physics C 45 (2021) 030001), with the measurements published since for 104 to 107.
EVALUATION = 'NUBASE2020'
MODE_REQUIRED_FROM = 1e-3          # s: a longer-lived nuclide has a known main decay

# The longest-lived known isotope of every element without a stable one, in the evaluation.
LONGEST_LIVED = {43: 97, 61: 145, 84: 209, 85: 210, 86: 222, 87: 223, 88: 226, 89: 227, 90: 232,
                 91: 231, 92: 238, 93: 237, 94: 244, 95: 243, 96: 247, 97: 247, 98: 251, 99: 252,
                 100: 257, 101: 258, 102: 259, 103: 266, 104: 267, 105: 268, 106: 269, 107: 270}

NEUTRON_SIDE_MODES = ('beta-', 'b-', 'n', '2n', '2beta-')


def neutron_side(mode):
    """A decay that turns a neutron into a proton or sheds neutrons: a nuclide too heavy for
    its element."""
    return mode in NEUTRON_SIDE_MODES or mode.startswith(('beta-', 'b-'))


def valley_charge(a):
    """The charge of the beta-stable isobar of mass number a, from the liquid-drop formula."""
    return a / (1.98 + 0.0155 * a ** (2 / 3))


def side_of_stability_problem(z, a, mode, stable_numbers):
    """Why the main decay does not fit the side of stability the nuclide lies on, or None.
    Beyond the heaviest stable isotope only a neutron-side decay fits, below the lightest only
    a proton-side one; for an element without a stable isotope the valley of beta stability
    decides, 1.5 charges either way counting as on it."""
    if not mode:
        return None
    if stable_numbers:
        if a > max(stable_numbers) and not neutron_side(mode):
            return f'{mode} beyond the heaviest stable isotope {max(stable_numbers)}'
        if a < min(stable_numbers) and neutron_side(mode):
            return f'{mode} below the lightest stable isotope {min(stable_numbers)}'
        return None
    valley = valley_charge(a)
    if neutron_side(mode) and z > valley + 1.5:
        return f'{mode} on the proton-rich side (the valley lies at Z = {valley:.1f})'
    if mode.startswith(('EC', 'beta+')) and z < valley - 1.5:
        return f'{mode} on the neutron-rich side (the valley lies at Z = {valley:.1f})'
    return None


def consistency_problems(elements, isotopes, corrections):
    """The rules that keep the data consistent with what is known of each element: the group's
    characteristic state present, each main decay on the right side of stability, the
    longest-lived known isotope stored, a main decay for every nuclide of 1 ms or more, one
    scale of atomic radii, and every corrected half-life from the one evaluation."""
    problems = []
    origins = {}
    whole = re.compile(r'\d+')          # rows the format checks have named are left to them
    elements = [e for e in elements if whole.fullmatch(e['number'])]
    isotopes = [i for i in isotopes if whole.fullmatch(i['number']) and
                whole.fullmatch(i['mass_number'])]
    for e in elements:
        z = int(e['number'])
        origin = dict(pair.split('=', 1) for pair in e['origin'].split(';') if '=' in pair)
        origins[z] = origin
        state = characteristic_state(z)
        try:
            states = {int(entry.split(':')[0]) for entry in e['oxidation'].split()}
        except ValueError:
            continue                     # named by the format checks
        if state and state not in states and z not in CHARACTERISTIC_UNLISTED:
            problems.append(f'element {z}, oxidation: lacks {state:+d}, the highest state of '
                            f'group {group_of(z)}')
    scales = {}
    for z, origin in origins.items():
        if origin.get('atomic_radius', 'none') != 'none':
            scales.setdefault(origin['atomic_radius'], []).append(z)
    if len(scales) > 1:
        problems.append('atomic radii: more than one scale: ' + '; '.join(
            f'{scale} ({", ".join(map(str, zs[:5]))}{" ..." if len(zs) > 5 else ""})'
            for scale, zs in sorted(scales.items())))

    by_element = {}
    for iso in isotopes:
        by_element.setdefault(int(iso['number']), []).append(iso)
    for z in sorted(by_element):
        rows = by_element[z]
        stable_numbers = [int(i['mass_number']) for i in rows if i['kind'] == 'stable']
        for iso in rows:
            if iso['kind'] != 'unstable':
                continue
            field = f'isotope {iso["mass_number"]}'
            seconds = half_life_seconds(iso['half_life'])
            mode = iso['decay_mode']
            if not mode and seconds is not None and seconds >= MODE_REQUIRED_FROM:
                problems.append(f'element {z}, {field}: no main decay for a half-life of '
                                f'{iso["half_life"]}')
            decided = 'decay_mode=corrections' in iso['origin']
            why = side_of_stability_problem(z, int(iso['mass_number']), mode, stable_numbers)
            if why and not decided:
                problems.append(f'element {z}, {field}: {why}')
        wanted = LONGEST_LIVED.get(z)
        if wanted and not stable_numbers:
            timed = [(half_life_seconds(i['half_life']) or 0, int(i['mass_number']))
                     for i in rows if i['kind'] == 'unstable']
            present = [a for _, a in timed]
            if wanted not in present:
                problems.append(f'element {z}, isotopes: lacks {wanted}, its longest-lived '
                                f'known isotope')
            elif max(timed)[1] != wanted:
                problems.append(f'element {z}, isotopes: {max(timed)[1]} is stored as '
                                f'longer-lived than {wanted}, the longest-lived known isotope')
    changed = {(i['number'], i['mass_number']) for i in isotopes
               if 'half_life=corrections' in i['origin']}
    for row in corrections:
        parts = row['field'].split(':')
        if len(parts) == 3 and parts[2] == 'half_life' and (row['number'], parts[1]) in changed \
                and EVALUATION not in row['reason']:
            problems.append(f'element {row["number"]}, isotope {parts[1]}: the corrected '
                            f'half-life {row["value"]} does not name {EVALUATION}')
    return problems


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--sources', default='/tmp/elements-src',
                        help='folder of the extracted packages (default %(default)s)')
    parser.add_argument('--data', default=os.path.join(here, '..', '..', 'data'),
                        help='folder of the tables (default the repository data/)')
    parser.add_argument('--check', action='store_true',
                        help='only check the tables in --data')
    parser.add_argument('--notes', action='store_true',
                        help='print what the import noticed for review')
    args = parser.parse_args()

    if not args.check:
        corrections = read_corrections(os.path.join(args.data, 'corrections.tsv'))
        elements, isotopes, notes = build(Sources(args.sources), corrections)
        write_tsv(os.path.join(args.data, 'elements.tsv'), ELEMENT_COLUMNS, elements)
        write_tsv(os.path.join(args.data, 'isotopes.tsv'), ISOTOPE_COLUMNS, isotopes)
        if args.notes:
            for note in notes:
                print('note:', note)
        undecided = sum(1 for note in notes if note.endswith('corrections.tsv') or
                        'not yet checked' in note or 'does not name' in note)
        if undecided:
            print(f'import: {undecided} disagreements between the sources are not decided in '
                  f'corrections.tsv (see --notes)', file=sys.stderr)
    problems = check_tables(args.data)
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        sys.exit(1)
    print(f'tables in {os.path.normpath(args.data)} keep every rule')


if __name__ == '__main__':
    main()
