// The built-in safety signs. A plan stores only an entry's id; the drawing is looked up at every
// render, so ids are stable forever and an unknown id (a plan from a later version) still draws.
// The identification codes of the standard signs stand only among the search words.

import {
  arrow,
  battery,
  bell,
  blue,
  book,
  boot,
  bolt,
  box,
  boxes,
  burst,
  C,
  cigarette,
  circleFlame,
  cross,
  cylinder,
  detector,
  detectorFrame,
  door,
  dot,
  drop,
  earMuffs,
  el,
  exclamation,
  extinguisher,
  eye,
  filled,
  fire,
  flame,
  forklift,
  g,
  ghs,
  goggles,
  hand,
  handset,
  healthPerson,
  heart,
  helmet,
  hoseReel,
  lamp,
  ladder,
  line,
  mandatory,
  mobile,
  OLD,
  oldLabel,
  oldTile,
  panel,
  person,
  prohibition,
  rescue,
  ring,
  runner,
  runnerLeft,
  skull,
  smallTag,
  sprinklerHead,
  stairsPicto,
  stroked,
  textMark,
  textOn,
  tree,
  trefoil,
  warning,
  wheelchair,
  window_,
  type El,
} from './pictograms';

export type SymbolCategory =
  | 'rettung'
  | 'brandschutz'
  | 'feuerwehr'
  | 'feuerwehrschilder'
  | 'loeschwasser'
  | 'melder'
  | 'verbot'
  | 'warn'
  | 'gebot'
  | 'gefahrstoff'
  | 'barrierefrei'
  | 'pfeile'
  | 'stvo'
  | 'orientierung';

/** Labels in the order in which categories are listed everywhere. */
export const CATEGORY_LABELS: Readonly<Record<SymbolCategory, string>> = {
  rettung: 'Rettungszeichen',
  brandschutz: 'Brandschutzzeichen',
  feuerwehr: 'Feuerwehrzeichen',
  feuerwehrschilder: 'Feuerwehrschilder',
  loeschwasser: 'Löschwasser',
  melder: 'Melder & Gefahrenmeldeanlagen',
  verbot: 'Verbotszeichen',
  warn: 'Warnzeichen',
  gebot: 'Gebotszeichen',
  gefahrstoff: 'Gefahrstoffe (GHS)',
  barrierefrei: 'Barrierefreies Bauen',
  pfeile: 'Pfeile',
  stvo: 'StVO-Zeichen',
  orientierung: 'Orientierung',
};

export interface SymbolDef {
  id: string;
  name: string;
  category: SymbolCategory;
  /** Further search words separated by blanks. */
  keywords?: string;
  /** The sign in the unit square (0, 0)–(1, 1), y down. */
  draw: El;
}

const W = C.white;
const K = C.black;
const R = C.red;

function def(id: string, name: string, category: SymbolCategory, draw: El, keywords?: string): SymbolDef {
  return keywords === undefined ? { id, name, category, draw } : { id, name, category, keywords, draw };
}

const FIRST: SymbolDef[] = [
  def(
    'exit',
    'Notausgang',
    'rettung',
    oldTile(
      OLD.green,
      el('rect', { x: 0.58, y: 0.18, width: 0.24, height: 0.64, ...line(W, 0.06) }),
      el('path', { d: 'M0.18 0.5 L0.5 0.5 M0.38 0.36 L0.52 0.5 L0.38 0.64', ...line(W, 0.08) }),
    ),
  ),
  def(
    'first-aid',
    'Erste Hilfe',
    'rettung',
    oldTile(
      OLD.green,
      el('polygon', {
        points:
          '0.4,0.18 0.6,0.18 0.6,0.4 0.82,0.4 0.82,0.6 0.6,0.6 0.6,0.82 0.4,0.82 0.4,0.6 0.18,0.6 0.18,0.4 0.4,0.4',
        fill: W,
      }),
    ),
  ),
  def(
    'assembly-point',
    'Sammelstelle',
    'rettung',
    oldTile(OLD.green, person(0.28, 0.56, 0.5, W), person(0.72, 0.56, 0.5, W), person(0.5, 0.5, 0.6, W)),
  ),
  def(
    'extinguisher',
    'Feuerlöscher',
    'brandschutz',
    oldTile(OLD.red, extinguisher(0.42, 0.5, 1.1, W), flame(0.78, 0.3, 0.4, W)),
  ),
  def(
    'fire-alarm',
    'Brandmelder',
    'brandschutz',
    oldTile(
      OLD.red,
      box(0.22, 0.3, 0.44, 0.44, line(W, 0.06)),
      dot(0.44, 0.52, 0.1, W),
      flame(0.78, 0.26, 0.36, W),
    ),
  ),
  def(
    'hydrant',
    'Wandhydrant',
    'brandschutz',
    oldTile(OLD.red, hoseReel(0.48, 0.44, 1, W), smallTag('WH', W)),
  ),
  def(
    'you-are-here',
    'Standort',
    'orientierung',
    g(
      null,
      el('circle', { cx: 0.5, cy: 0.5, r: 0.48, fill: OLD.blue }),
      el('circle', { cx: 0.5, cy: 0.5, r: 0.18, fill: W }),
    ),
  ),
  def('bmz', 'Brandmeldezentrale', 'feuerwehr', oldTile(OLD.red, oldLabel('BMZ', 0.3))),
  def('fsd', 'Feuerwehr-Schlüsseldepot', 'feuerwehr', oldTile(OLD.red, oldLabel('FSD', 0.3))),
  def('rwa', 'Rauchabzug', 'feuerwehr', oldTile(OLD.red, oldLabel('RWA', 0.3))),
  def('sprinkler', 'Sprinklerzentrale', 'feuerwehr', oldTile(OLD.red, oldLabel('SPZ', 0.3))),
  def('fire-door', 'Feuerschutztür', 'brandschutz', oldTile(OLD.red, oldLabel('T30', 0.3))),
  def(
    'fire-blanket',
    'Löschdecke',
    'brandschutz',
    oldTile(
      OLD.red,
      box(0.2, 0.16, 0.44, 0.3, line(W, 0.06)),
      el('path', { d: 'M0.3 0.46 V0.8 M0.42 0.46 V0.74 M0.54 0.46 V0.8', ...line(W, 0.06) }),
      flame(0.78, 0.7, 0.36, W),
    ),
    'Brandschutzdecke',
  ),
  def('emergency-phone', 'Notruftelefon', 'rettung', oldTile(OLD.green, oldLabel('☎', 0.5))),
  def(
    'eye-shower',
    'Augenspüleinrichtung',
    'rettung',
    oldTile(
      OLD.green,
      eye(0.5, 0.34, 0.9, W),
      el('path', {
        d: 'M0.3 0.86 Q0.3 0.62 0.42 0.5 M0.5 0.86 V0.52 M0.7 0.86 Q0.7 0.62 0.58 0.5',
        ...line(W, 0.05),
      }),
    ),
    'Augendusche',
  ),
  def(
    'stretcher',
    'Krankentrage',
    'rettung',
    oldTile(
      OLD.green,
      el('path', { d: 'M0.1 0.58 H0.9 M0.22 0.58 V0.72 M0.78 0.58 V0.72', ...line(W, 0.06) }),
      dot(0.22, 0.76, 0.05, W),
      dot(0.78, 0.76, 0.05, W),
      cross(0.5, 0.32, 0.7, W),
    ),
    'Trage',
  ),
  def('elevator', 'Aufzug', 'orientierung', oldTile(OLD.blue, oldLabel('LIFT', 0.26))),
  def(
    'north',
    'Nordpfeil',
    'orientierung',
    g(
      null,
      el('circle', { cx: 0.5, cy: 0.55, r: 0.36, fill: W, stroke: '#1e293b', strokeWidth: 0.04 }),
      el('polygon', { points: '0.5,0.2 0.64,0.72 0.5,0.62 0.36,0.72', fill: '#1e293b' }),
      el(
        'text',
        {
          x: 0.5,
          y: 0.16,
          fontSize: 0.2,
          fontWeight: 700,
          textAnchor: 'middle',
          fill: '#1e293b',
          fontFamily: 'sans-serif',
        },
        'N',
      ),
    ),
    'Norden',
  ),
];

const RETTUNG: SymbolDef[] = [
  def(
    'exit-left',
    'Notausgang links',
    'rettung',
    rescue(door(0.12, 0.16, 0.5, W), runnerLeft(0.62, 0.42, 0.62, W), arrow(0.5, 0.82, 0.6, 180, W)),
    'E001 Fluchtweg',
  ),
  def(
    'exit-right',
    'Notausgang rechts',
    'rettung',
    rescue(door(0.67, 0.16, 0.5, W), runner(0.38, 0.42, 0.62, W), arrow(0.5, 0.82, 0.6, 0, W)),
    'E002 Fluchtweg',
  ),
  def('doctor', 'Arzt', 'rettung', rescue(cross(0.5, 0.44, 1, W), smallTag('ARZT', W)), 'E009'),
  def(
    'aed',
    'Automatisierter Externer Defibrillator',
    'rettung',
    rescue(heart(0.46, 0.54, 1.1, W), bolt(0.46, 0.52, 0.55, C.green), cross(0.82, 0.18, 0.4, W)),
    'E010 AED Defibrillator',
  ),
  def(
    'emergency-shower',
    'Notdusche',
    'rettung',
    rescue(
      stroked('M0.3 0.14 H0.62 V0.22', W, 0.05),
      filled('M0.5 0.22 H0.74 L0.7 0.28 H0.54 Z', W),
      person(0.5, 0.6, 0.66, W),
      dot(0.56, 0.33, 0.02, W),
      dot(0.68, 0.33, 0.02, W),
    ),
    'E012 Dusche',
  ),
  def(
    'rescue-window',
    'Notausstieg',
    'rettung',
    rescue(window_(0.44, 0.14, 0.42, 0.5, W), runner(0.34, 0.56, 0.56, W)),
    'Fenster',
  ),
  def(
    'rescue-ladder',
    'Notausstieg mit Fluchtleiter',
    'rettung',
    rescue(window_(0.44, 0.12, 0.42, 0.4, W), ladder(0.28, 0.5, 0.9, W)),
    'Leiter Fenster',
  ),
  def(
    'emergency-exit-door',
    'Notausgangstür',
    'rettung',
    rescue(door(0.6, 0.14, 0.62, W), runner(0.34, 0.46, 0.66, W)),
    'Tür Fluchtweg',
  ),
  def(
    'rescue-chair',
    'Evakuierungsstuhl',
    'rettung',
    rescue(
      dot(0.46, 0.22, 0.06, W),
      stroked('M0.44 0.3 L0.4 0.52 H0.6 L0.64 0.72 M0.3 0.2 L0.3 0.56 H0.72 M0.3 0.56 L0.24 0.74', W, 0.05),
      dot(0.24, 0.78, 0.05, W),
      dot(0.72, 0.78, 0.05, W),
    ),
    'Rettungsstuhl',
  ),
  def(
    'safe-area',
    'Sicherer Bereich (Wartebereich)',
    'rettung',
    rescue(box(0.2, 0.16, 0.6, 0.68, line(W, 0.05)), person(0.5, 0.52, 0.62, W)),
    'Warteplatz',
  ),
  def(
    'emergency-alarm',
    'Notruf-Meldestelle',
    'rettung',
    rescue(
      handset(0.44, 0.56, 0.9, W),
      stroked('M0.66 0.3 Q0.74 0.38 0.7 0.48 M0.7 0.16 Q0.86 0.32 0.8 0.52', W, 0.04),
    ),
    'Notruf',
  ),
];

const BRANDSCHUTZ: SymbolDef[] = [
  def(
    'fire-hose',
    'Löschschlauch',
    'brandschutz',
    fire(hoseReel(0.44, 0.52, 1, W), flame(0.8, 0.2, 0.36, W)),
    'F002 Wandhydrant',
  ),
  def(
    'fire-ladder',
    'Feuerleiter',
    'brandschutz',
    fire(ladder(0.42, 0.5, 1.1, W), flame(0.8, 0.2, 0.36, W)),
    'F003 Leiter',
  ),
  def(
    'fire-equipment',
    'Mittel und Geräte zur Brandbekämpfung',
    'brandschutz',
    fire(extinguisher(0.3, 0.56, 0.8, W), hoseReel(0.66, 0.6, 0.6, W), flame(0.8, 0.2, 0.36, W)),
    'F004',
  ),
  def(
    'fire-call-point',
    'Brandmelder (manuell)',
    'brandschutz',
    fire(
      box(0.44, 0.2, 0.38, 0.38, line(W, 0.05)),
      dot(0.63, 0.39, 0.08, W),
      hand(0.34, 0.62, 0.7, W),
      flame(0.18, 0.22, 0.3, W),
    ),
    'F005 Handmelder',
  ),
  def(
    'fire-phone',
    'Brandmeldetelefon',
    'brandschutz',
    fire(handset(0.46, 0.56, 0.9, W), flame(0.8, 0.2, 0.36, W)),
    'F006 Telefon',
  ),
  def(
    'fire-extinguisher-co2',
    'Feuerlöscher CO₂',
    'brandschutz',
    fire(extinguisher(0.34, 0.5, 1, W), textMark('CO₂', W, 0.2, 0.6, 0.72)),
    'Kohlendioxid',
  ),
  def(
    'fire-extinguisher-foam',
    'Feuerlöscher Schaum',
    'brandschutz',
    fire(extinguisher(0.34, 0.5, 1, W), textMark('S', W, 0.3, 0.6, 0.72)),
    'Schaumlöscher',
  ),
  def(
    'fire-extinguisher-f',
    'Fettbrandlöscher',
    'brandschutz',
    fire(extinguisher(0.34, 0.5, 1, W), textMark('F', W, 0.3, 0.6, 0.72)),
    'Fettbrand',
  ),
  def(
    'fire-door-closed',
    'Brandschutztür geschlossen halten',
    'brandschutz',
    fire(
      door(0.32, 0.14, 0.64, W),
      el('path', { d: 'M0.7 0.3 A0.28 0.28 0 0 1 0.7 0.7', ...line(W, 0.05) }),
      el('polygon', { points: '0.62,0.7 0.74,0.64 0.74,0.78', fill: W }),
    ),
    'Tür',
  ),
];

const FEUERWEHR: SymbolDef[] = [
  def('fat', 'Feuerwehr-Anzeigetableau', 'feuerwehr', textOn(C.red, ['FAT'])),
  def('fbf', 'Feuerwehr-Bedienfeld', 'feuerwehr', textOn(C.red, ['FBF'])),
  def('fiz', 'Feuerwehr-Informationszentrale', 'feuerwehr', textOn(C.red, ['FIZ'])),
  def('fgb', 'Feuerwehr-Gebäudefunk', 'feuerwehr', textOn(C.red, ['FGB'])),
  def('flashlight', 'Blitzleuchte (Feuerwehr)', 'feuerwehr', fire(lamp(0.5, 0.54, 1, W))),
  def('fw-key-box', 'Feuerwehr-Schlüsselkasten', 'feuerwehr', textOn(C.red, ['FSK'])),
  def('fw-elevator', 'Feuerwehraufzug', 'feuerwehr', textOn(C.red, ['FW', 'Aufzug'])),
  def('riser-dry', 'Steigleitung trocken', 'feuerwehr', textOn(C.red, ['STL', 'trocken'])),
  def('riser-wet', 'Steigleitung nass', 'feuerwehr', textOn(C.red, ['STL', 'nass'])),
  def('riser-inlet', 'Einspeisung Steigleitung', 'feuerwehr', textOn(C.red, ['EIN', 'STL'])),
  def('gas-shutoff', 'Gas-Hauptabsperrung', 'feuerwehr', textOn(C.yellow, ['GAS'], K)),
  def('water-shutoff', 'Wasser-Hauptabsperrung', 'feuerwehr', textOn(C.blue, ['H₂O'])),
  def(
    'power-shutoff',
    'Elektro-Hauptschalter',
    'feuerwehr',
    fire(ring(0.5, 0.52, 0.28, W, 0.05), bolt(0.5, 0.52, 0.9, W)),
  ),
  def('pv-shutoff', 'Photovoltaik-Abschaltung', 'feuerwehr', textOn(C.red, ['PV'])),
  def('battery-storage', 'Batteriespeicher', 'feuerwehr', textOn(C.red, ['BESS'], W, undefined, 0.26)),
  def('generator', 'Notstromaggregat', 'feuerwehr', textOn(C.red, ['NEA'])),
  def('rwa-control', 'RWA-Bedienstelle', 'feuerwehr', textOn(C.red, ['RWA'])),
  def('fire-damper', 'Brandschutzklappe', 'feuerwehr', textOn(C.red, ['BSK'])),
  def('extinguishing-system', 'Löschanlage', 'feuerwehr', textOn(C.red, ['LA'])),
  def('co2-system', 'CO₂-Löschanlage', 'feuerwehr', textOn(C.red, ['CO₂'])),
  def(
    'fw-access',
    'Zugang für die Feuerwehr',
    'feuerwehr',
    fire(door(0.56, 0.16, 0.64, W), arrow(0.34, 0.5, 0.9, 0, W)),
  ),
  def('fw-staging', 'Aufstellfläche Feuerwehr', 'feuerwehr', textOn(C.white, ['AF'], R, R)),
  def('fw-movement', 'Bewegungsfläche Feuerwehr', 'feuerwehr', textOn(C.white, ['BF'], R, R)),
  def('fw-assembly', 'Sammelplatz Feuerwehr / Einsatzleitung', 'feuerwehr', textOn(C.red, ['EL'])),
];

const FEUERWEHRSCHILDER: SymbolDef[] = [
  def(
    'sign-fw-access-road',
    'Schild Feuerwehrzufahrt',
    'feuerwehrschilder',
    textOn(C.white, ['Feuerwehr-', 'zufahrt'], R, R),
  ),
  def(
    'sign-fw-area',
    'Schild Flächen für die Feuerwehr',
    'feuerwehrschilder',
    textOn(C.white, ['Fläche für', 'die Feuerwehr'], R, R),
  ),
  def(
    'sign-fw-key',
    'Schild Feuerwehr-Schlüsseldepot',
    'feuerwehrschilder',
    textOn(C.red, ['Schlüssel-', 'depot']),
  ),
  def(
    'sign-bmz',
    'Schild Brandmeldezentrale',
    'feuerwehrschilder',
    textOn(C.red, ['Brandmelde-', 'zentrale']),
  ),
  def('sign-hydrant', 'Schild Hydrant', 'feuerwehrschilder', textOn(C.white, ['Hydrant'], R, R)),
  def(
    'sign-no-parking-fw',
    'Schild Feuerwehrzufahrt – Parken verboten',
    'feuerwehrschilder',
    textOn(C.white, ['Zufahrt', 'freihalten'], R, R),
  ),
];

const LOESCHWASSER: SymbolDef[] = [
  def('hydrant-underground', 'Unterflurhydrant', 'loeschwasser', textOn(C.white, ['UH'], R, R)),
  def('hydrant-overground', 'Überflurhydrant', 'loeschwasser', textOn(C.white, ['OH'], R, R)),
  def('water-tank', 'Löschwasserbehälter', 'loeschwasser', textOn(C.blue, ['LWB'])),
  def('water-pond', 'Löschwasserteich', 'loeschwasser', textOn(C.blue, ['LWT'])),
  def('water-well', 'Löschwasserbrunnen', 'loeschwasser', textOn(C.blue, ['LWBr'], W, undefined, 0.26)),
  def('suction-point', 'Löschwasser-Sauganschluss', 'loeschwasser', textOn(C.blue, ['SA'])),
  def('water-feed', 'Löschwasser-Einspeisung', 'loeschwasser', textOn(C.red, ['EIN'])),
  def('sprinkler-valve', 'Sprinkler-Ventilstation', 'loeschwasser', textOn(C.red, ['SPV'])),
];

const MELDER: SymbolDef[] = [
  def('detector-smoke', 'Rauchmelder (automatisch)', 'melder', detector('R')),
  def('detector-heat', 'Wärmemelder', 'melder', detector('W')),
  def('detector-flame', 'Flammenmelder', 'melder', detector('F')),
  def('detector-multi', 'Mehrkriterienmelder', 'melder', detector('MK')),
  def('detector-aspirating', 'Ansaugrauchmelder', 'melder', detector('RAS')),
  def('detector-beam', 'Linienförmiger Rauchmelder', 'melder', detector('L')),
  def('detector-ceiling-void', 'Zwischendeckenmelder', 'melder', detector('ZD')),
  def('detector-floor-void', 'Doppelbodenmelder', 'melder', detector('DB')),
  def('detector-gas', 'Gasmelder', 'melder', detector('G')),
  def('detector-co', 'CO-Melder', 'melder', detector('CO')),
  def(
    'call-point',
    'Handfeuermelder',
    'melder',
    g(
      null,
      box(0.06, 0.06, 0.88, 0.88, { rx: 0.04, fill: R }),
      box(0.24, 0.24, 0.52, 0.52, { fill: W }),
      dot(0.5, 0.5, 0.12, R),
    ),
    'Druckknopfmelder',
  ),
  def('sounder', 'Akustischer Signalgeber', 'melder', detectorFrame(bell(0.5, 0.5, 0.9, R)), 'Sirene Hupe'),
  def(
    'optical-signal',
    'Optischer Signalgeber',
    'melder',
    detectorFrame(lamp(0.5, 0.52, 0.85, R)),
    'Blitzleuchte',
  ),
  def('sprinkler-head', 'Sprinklerkopf', 'melder', detectorFrame(sprinklerHead(0.5, 0.52, 1, R))),
  def(
    'evac-speaker',
    'Lautsprecher (Sprachalarm)',
    'melder',
    textOn(C.white, ['SAA'], R, R),
    'Sprachalarmanlage',
  ),
  def('intrusion-detector', 'Einbruchmeldeanlage', 'melder', textOn(C.white, ['EMA'], K, K)),
];

const VERBOT: SymbolDef[] = [
  def('p-general', 'Allgemeines Verbotszeichen', 'verbot', prohibition(), 'P001'),
  def('p-smoking', 'Rauchen verboten', 'verbot', prohibition(cigarette(0.5, 0.52, 1, K)), 'P002'),
  def('p-open-flame', 'Keine offene Flamme', 'verbot', prohibition(flame(0.5, 0.5, 0.9, K)), 'P003 Feuer'),
  def('p-pedestrians', 'Für Fußgänger verboten', 'verbot', prohibition(person(0.5, 0.5, 0.9, K)), 'P004'),
  def(
    'p-water',
    'Mit Wasser löschen verboten',
    'verbot',
    prohibition(drop(0.36, 0.42, 0.6, K), flame(0.62, 0.62, 0.5, K)),
    'P011',
  ),
  def(
    'p-elevator-fire',
    'Aufzug im Brandfall nicht benutzen',
    'verbot',
    prohibition(
      box(0.3, 0.24, 0.4, 0.52, line(K, 0.05)),
      person(0.5, 0.52, 0.48, K),
      flame(0.76, 0.3, 0.28, K),
    ),
    'P020 Lift',
  ),
  def('p-storage', 'Abstellen oder Lagern verboten', 'verbot', prohibition(boxes(0.5, 0.5, 0.9, K))),
  def('p-touch', 'Berühren verboten', 'verbot', prohibition(hand(0.5, 0.52, 0.9, K))),
  def('p-phone', 'Mobiltelefone verboten', 'verbot', prohibition(mobile(0.5, 0.5, 0.9, K)), 'Handy'),
  def(
    'p-forklift',
    'Für Flurförderzeuge verboten',
    'verbot',
    prohibition(forklift(0.5, 0.52, 0.9, K)),
    'Stapler',
  ),
  def(
    'p-wedge',
    'Feuerschutztür nicht verkeilen',
    'verbot',
    prohibition(door(0.36, 0.2, 0.56, K), filled('M0.56 0.76 L0.74 0.76 L0.56 0.68 Z', K)),
    'Keil',
  ),
];

/** Warning pictograms sit in the lower part of the triangle. */
const warn = (p: (cx: number, cy: number, s: number, c: string) => El, s = 0.6): El =>
  warning(p(0.5, 0.62, s, K));

const WARN: SymbolDef[] = [
  def('w-general', 'Allgemeines Warnzeichen', 'warn', warning(exclamation(0.5, 0.62, 1, K)), 'W001'),
  def('w-explosive', 'Warnung vor explosionsgefährlichen Stoffen', 'warn', warn(burst), 'W002 Explosion'),
  def('w-voltage', 'Warnung vor elektrischer Spannung', 'warn', warn(bolt, 0.7), 'W012 Strom'),
  def('w-flammable', 'Warnung vor feuergefährlichen Stoffen', 'warn', warn(flame), 'W021'),
  def('w-oxidizing', 'Warnung vor brandfördernden Stoffen', 'warn', warn(circleFlame)),
  def('w-toxic', 'Warnung vor giftigen Stoffen', 'warn', warn(skull), 'Gift'),
  def(
    'w-corrosive',
    'Warnung vor ätzenden Stoffen',
    'warn',
    warning(drop(0.42, 0.5, 0.3, K), drop(0.58, 0.52, 0.3, K), box(0.3, 0.66, 0.4, 0.1, { fill: K })),
  ),
  def('w-radiation', 'Warnung vor radioaktiven Stoffen', 'warn', warn(trefoil), 'Strahlung'),
  def(
    'w-slippery',
    'Warnung vor Rutschgefahr',
    'warn',
    warning(
      g({ transform: 'rotate(-30 0.5 0.62)' }, runner(0.5, 0.58, 0.5, K)),
      stroked('M0.26 0.82 H0.74', K, 0.04),
    ),
  ),
  def(
    'w-fall',
    'Warnung vor Absturzgefahr',
    'warn',
    warning(
      stroked('M0.22 0.62 H0.46 V0.84', K, 0.05),
      g({ transform: 'rotate(40 0.6 0.62)' }, person(0.6, 0.62, 0.42, K)),
    ),
  ),
  def('w-forklift', 'Warnung vor Flurförderzeugen', 'warn', warn(forklift), 'Stapler'),
  def('w-gas-cylinders', 'Warnung vor Gasflaschen', 'warn', warn(cylinder)),
  def(
    'w-hot',
    'Warnung vor heißer Oberfläche',
    'warn',
    warning(
      stroked(
        'M0.4 0.7 Q0.34 0.6 0.4 0.5 M0.5 0.7 Q0.44 0.6 0.5 0.5 M0.6 0.7 Q0.54 0.6 0.6 0.5 M0.28 0.78 H0.72',
        K,
        0.04,
      ),
    ),
  ),
  def('w-battery', 'Warnung vor Batterien', 'warn', warn(battery)),
  def('w-pv', 'Warnung Photovoltaik-Anlage', 'warn', warn(panel), 'Solar'),
];

/** Mandatory pictograms are white on the blue disc. */
const must = (p: (cx: number, cy: number, s: number, c: string) => El, s = 0.8): El =>
  mandatory(p(0.5, 0.5, s, W));

const GEBOT: SymbolDef[] = [
  def('m-general', 'Allgemeines Gebotszeichen', 'gebot', mandatory(exclamation(0.5, 0.48, 1.3, W)), 'M001'),
  def(
    'm-manual',
    'Gebrauchsanweisung beachten',
    'gebot',
    mandatory(book(0.5, 0.5, 0.8, W), smallTag('i', W)),
    'M002',
  ),
  def('m-eye', 'Augenschutz benutzen', 'gebot', must(goggles), 'M004 Schutzbrille'),
  def('m-head', 'Kopfschutz benutzen', 'gebot', must(helmet), 'M014 Helm'),
  def('m-ear', 'Gehörschutz benutzen', 'gebot', must(earMuffs)),
  def('m-hands', 'Handschutz benutzen', 'gebot', must(hand), 'Handschuhe'),
  def('m-foot', 'Fußschutz benutzen', 'gebot', must(boot), 'Sicherheitsschuhe'),
  def(
    'm-handrail',
    'Handlauf benutzen',
    'gebot',
    mandatory(person(0.44, 0.54, 0.7, W), stroked('M0.22 0.66 L0.8 0.3', W, 0.05)),
  ),
  def('m-walkway', 'Fußgängerweg benutzen', 'gebot', must(person)),
  def(
    'm-close-door',
    'Tür geschlossen halten',
    'gebot',
    mandatory(door(0.32, 0.2, 0.6, W), arrow(0.7, 0.5, 0.5, 180, W)),
  ),
];

const ghsOf = (p: (cx: number, cy: number, s: number, c: string) => El, s = 0.8): El =>
  ghs(p(0.5, 0.5, s, K));

const GEFAHRSTOFF: SymbolDef[] = [
  def(
    'ghs01',
    'GHS01 Explodierende Bombe',
    'gefahrstoff',
    ghs(dot(0.44, 0.58, 0.14, K), burst(0.6, 0.4, 0.4, K)),
  ),
  def('ghs02', 'GHS02 Flamme', 'gefahrstoff', ghsOf(flame)),
  def('ghs03', 'GHS03 Flamme über einem Kreis', 'gefahrstoff', ghsOf(circleFlame)),
  def(
    'ghs04',
    'GHS04 Gasflasche',
    'gefahrstoff',
    ghs(g({ transform: 'rotate(-60 0.5 0.5)' }, cylinder(0.5, 0.5, 0.8, K))),
  ),
  def(
    'ghs05',
    'GHS05 Ätzwirkung',
    'gefahrstoff',
    ghs(
      drop(0.38, 0.46, 0.3, K),
      drop(0.62, 0.46, 0.3, K),
      hand(0.42, 0.68, 0.36, K),
      box(0.56, 0.64, 0.2, 0.08, { fill: K }),
    ),
  ),
  def('ghs06', 'GHS06 Totenkopf', 'gefahrstoff', ghsOf(skull, 0.75)),
  def('ghs07', 'GHS07 Ausrufezeichen', 'gefahrstoff', ghs(exclamation(0.5, 0.56, 1.2, K))),
  def('ghs08', 'GHS08 Gesundheitsgefahr', 'gefahrstoff', ghs(healthPerson(0.5, 0.52, 0.8, K))),
  def('ghs09', 'GHS09 Umwelt', 'gefahrstoff', ghsOf(tree, 0.75)),
];

const BARRIEREFREI: SymbolDef[] = [
  def('bf-wheelchair', 'Rollstuhlgerecht', 'barrierefrei', blue(wheelchair(0.5, 0.5, 1.1, W))),
  def(
    'bf-wc',
    'Behinderten-WC',
    'barrierefrei',
    blue(wheelchair(0.36, 0.5, 0.9, W), textMark('WC', W, 0.2, 0.48, 0.74)),
    'Toilette',
  ),
  def(
    'bf-elevator',
    'Aufzug barrierefrei',
    'barrierefrei',
    blue(box(0.2, 0.16, 0.6, 0.68, line(W, 0.05)), wheelchair(0.5, 0.52, 0.7, W)),
    'Lift',
  ),
  def(
    'bf-ramp',
    'Rampe',
    'barrierefrei',
    blue(filled('M0.1 0.86 L0.9 0.86 L0.9 0.62 Z', W), wheelchair(0.46, 0.44, 0.7, W)),
  ),
  def(
    'bf-hearing',
    'Induktive Höranlage',
    'barrierefrei',
    blue(
      el('path', {
        d: 'M0.36 0.4 C0.36 0.16 0.7 0.16 0.7 0.4 C0.7 0.56 0.56 0.56 0.56 0.72 C0.56 0.86 0.4 0.86 0.4 0.76',
        ...line(W, 0.06),
      }),
      textMark('T', W, 0.22, 0.72, 0.74),
    ),
    'Hörschleife',
  ),
  def(
    'bf-tactile',
    'Taktiles Leitsystem',
    'barrierefrei',
    blue(
      stroked('M0.24 0.2 V0.8 M0.4 0.2 V0.8 M0.56 0.2 V0.8', W, 0.05),
      dot(0.74, 0.26, 0.04, W),
      dot(0.74, 0.42, 0.04, W),
      dot(0.74, 0.58, 0.04, W),
      dot(0.74, 0.74, 0.04, W),
    ),
    'Blindenleitsystem',
  ),
];

const DIRECTIONS: readonly [string, string, number][] = [
  ['r', 'rechts', 0],
  ['l', 'links', 180],
  ['u', 'oben', -90],
  ['d', 'unten', 90],
  ['ur', 'rechts oben', -45],
  ['ul', 'links oben', -135],
  ['dr', 'rechts unten', 45],
  ['dl', 'links unten', 135],
];

const PFEILE: SymbolDef[] = [
  ...DIRECTIONS.map(([k, label, angle]) =>
    def(
      `arrow-rescue-${k}`,
      `Richtungspfeil Rettungsweg ${label}`,
      'pfeile',
      rescue(arrow(0.5, 0.5, 1.15, angle, W)),
      `Pfeil Fluchtweg grün ${label}`,
    ),
  ),
  ...DIRECTIONS.map(([k, label, angle]) =>
    def(
      `arrow-fire-${k}`,
      `Richtungspfeil Brandschutz ${label}`,
      'pfeile',
      fire(arrow(0.5, 0.5, 1.15, angle, W)),
      `Pfeil rot Brandschutz ${label}`,
    ),
  ),
];

const noStopping = (both: boolean): El =>
  g(
    null,
    el('circle', { cx: 0.5, cy: 0.5, r: 0.45, fill: C.blue, stroke: R, strokeWidth: 0.09 }),
    el('line', { x1: 0.24, y1: 0.24, x2: 0.76, y2: 0.76, stroke: R, strokeWidth: 0.09 }),
    both ? el('line', { x1: 0.76, y1: 0.24, x2: 0.24, y2: 0.76, stroke: R, strokeWidth: 0.09 }) : null,
  );

const STVO: SymbolDef[] = [
  def('stvo-no-stopping', 'Absolutes Haltverbot', 'stvo', noStopping(true), 'Halteverbot'),
  def('stvo-limited-stopping', 'Eingeschränktes Haltverbot', 'stvo', noStopping(false), 'Halteverbot'),
  def(
    'stvo-no-entry',
    'Verbot der Einfahrt',
    'stvo',
    g(null, el('circle', { cx: 0.5, cy: 0.5, r: 0.47, fill: R }), box(0.2, 0.42, 0.6, 0.16, { fill: W })),
    'Einbahnstraße',
  ),
  def(
    'stvo-no-vehicles',
    'Verbot für Fahrzeuge aller Art',
    'stvo',
    el('circle', { cx: 0.5, cy: 0.5, r: 0.43, fill: W, stroke: R, strokeWidth: 0.1 }),
  ),
  def(
    'stvo-parking',
    'Parken',
    'stvo',
    g(
      null,
      box(0.06, 0.06, 0.88, 0.88, { rx: 0.08, fill: C.blue, stroke: W, strokeWidth: 0.04 }),
      textMark('P', W, 0.62),
    ),
    'Parkplatz',
  ),
  def(
    'stvo-fw-access-sign',
    'Zusatzzeichen Feuerwehrzufahrt',
    'stvo',
    textOn(C.white, ['Feuerwehr-', 'zufahrt'], K, K),
  ),
];

const ORIENTIERUNG: SymbolDef[] = [
  def('stairs', 'Treppe', 'orientierung', blue(stairsPicto(0.5, 0.5, 1, W)), 'Treppenhaus'),
  def(
    'info',
    'Information',
    'orientierung',
    blue(dot(0.5, 0.24, 0.07, W), stroked('M0.42 0.4 H0.52 V0.78 M0.4 0.78 H0.62', W, 0.08)),
  ),
  def(
    'wc',
    'Toiletten',
    'orientierung',
    blue(
      person(0.32, 0.52, 0.7, W),
      filled('M0.68 0.26 L0.8 0.64 H0.56 Z', W),
      dot(0.68, 0.2, 0.055, W),
      stroked('M0.5 0.16 V0.84', W, 0.03),
      stroked('M0.64 0.64 V0.8 M0.72 0.64 V0.8', W, 0.05),
    ),
    'Toilette',
  ),
  def(
    'assembly-point-number',
    'Sammelstelle mit Nummer',
    'orientierung',
    rescue(
      person(0.28, 0.46, 0.46, W),
      person(0.5, 0.42, 0.52, W),
      person(0.72, 0.46, 0.46, W),
      textMark('1', W, 0.22, 0.8),
    ),
    'Sammelplatz',
  ),
];

export const SYMBOLS: readonly SymbolDef[] = [
  ...FIRST,
  ...RETTUNG,
  ...BRANDSCHUTZ,
  ...FEUERWEHR,
  ...FEUERWEHRSCHILDER,
  ...LOESCHWASSER,
  ...MELDER,
  ...VERBOT,
  ...WARN,
  ...GEBOT,
  ...GEFAHRSTOFF,
  ...BARRIEREFREI,
  ...PFEILE,
  ...STVO,
  ...ORIENTIERUNG,
];

export const SYMBOL_BY_ID: ReadonlyMap<string, SymbolDef> = new Map(SYMBOLS.map((s) => [s.id, s]));

/** The catalogue name of a sign, or the id itself for a sign the catalogue does not hold. */
export function symbolName(id: string): string {
  return SYMBOL_BY_ID.get(id)?.name ?? id;
}

/** Substring search over name, search words and id; no ranking, splitting or accent folding. */
export function searchSymbols(query: string): SymbolDef[] {
  const q = query.trim().toLowerCase();
  if (q === '') return [...SYMBOLS];
  return SYMBOLS.filter((s) => `${s.name} ${s.keywords ?? ''} ${s.id}`.toLowerCase().includes(q));
}
