import { memo, useEffect, useMemo, useRef, useState } from 'react';
import { Pencil, Trash2 } from 'lucide-react';
import { useDocumentStore } from '@/app/store/documentStore';
import type { CustomSymbol, Entity } from '@/app/types';
import { unionBounds } from '@/lib/geometry';
import { EntityShape } from '@/lib/render';
import { CATEGORY_LABELS, SymbolGlyph, searchSymbols, type SymbolCategory } from '@/lib/symbols';
import { FURNITURE } from '@/lib/furniture';
import { readFavorites, toggledFavorite, writeFavorites } from './favorites';
import { useSymbolLibrary } from '@/features/symbols/symbolLibrary';

export const LIBRARIES: readonly { value: string; label: string }[] = [
  { value: 'all', label: 'Alle Symbole' },
  { value: 'favorites', label: '★ Favoriten' },
  ...(Object.entries(CATEGORY_LABELS) as [SymbolCategory, string][]).map(([value, label]) => ({
    value,
    label,
  })),
  { value: 'moebel', label: 'Möbel & Einrichtung' },
  { value: 'eigene', label: 'Eigene Symbole' },
];

/** The signs a sign library shows for a search text, in catalogue order. */
export function signsOf(library: string, search: string, favorites: readonly string[]) {
  return searchSymbols(search).filter(
    (s) => library === 'all' || (library === 'favorites' ? favorites.includes(s.id) : s.category === library),
  );
}

/** A sign tile's drawing, made only once the tile scrolls into view: the catalogue holds hundreds. */
function LazyGlyph({ id }: { id: string }) {
  const ref = useRef<SVGSVGElement>(null);
  const [seen, setSeen] = useState(false);
  useEffect(() => {
    const el = ref.current;
    if (!el || seen || typeof IntersectionObserver === 'undefined') return;
    const io = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) {
        setSeen(true);
        io.disconnect();
      }
    });
    io.observe(el);
    return () => io.disconnect();
  }, [seen]);
  return (
    <svg ref={ref} width={36} height={36} viewBox="0 0 36 36" aria-hidden="true">
      {seen && <SymbolGlyph id={id} x={18} y={18} size={36} />}
    </svg>
  );
}

const TILE_CHUNK = 48;

/** Asks for the next chunk of tiles once it scrolls into view, or when pressed. */
function MoreTiles({ onMore }: { onMore: () => void }) {
  const ref = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    const el = ref.current;
    if (!el || typeof IntersectionObserver === 'undefined') return;
    const io = new IntersectionObserver((entries) => {
      if (entries.some((e) => e.isIntersecting)) onMore();
    });
    io.observe(el);
    return () => io.disconnect();
  }, [onMore]);
  return (
    <button ref={ref} type="button" className="btn btn-ghost ws-more-tiles" onClick={onMore}>
      Weitere …
    </button>
  );
}

export function EntityThumb({ entities }: { entities: readonly Entity[] }) {
  if (entities.length === 0) return <svg className="ws-thumb" width={36} height={36} aria-hidden="true" />;
  const b = unionBounds(entities);
  const side = Math.max(b.w, b.h);
  const pad = Math.max(1, side * 0.08);
  const box = `${b.x - pad} ${b.y - pad} ${b.w + 2 * pad} ${b.h + 2 * pad}`;
  return (
    <svg
      className="ws-thumb"
      width={36}
      height={36}
      viewBox={box}
      preserveAspectRatio="xMidYMid meet"
      aria-hidden="true"
    >
      {entities.map((e) => (
        <EntityShape key={e.id} entity={e} ratio={Math.max(1e-6, side / 6)} />
      ))}
    </svg>
  );
}

export const SymbolPalette = memo(function SymbolPalette({ onImport }: { onImport?: () => void }) {
  const [library, setLibrary] = useState('all');
  const [search, setSearch] = useState('');
  const [favorites, setFavorites] = useState<string[]>(readFavorites);
  // Tiles come in chunks as the list scrolls: the catalogue holds hundreds of signs.
  const [limit, setLimit] = useState(TILE_CHUNK);
  const [shownFor, setShownFor] = useState(`${library}|${search}`);
  if (shownFor !== `${library}|${search}`) {
    setShownFor(`${library}|${search}`);
    setLimit(TILE_CHUNK);
  }
  const tool = useDocumentStore((s) => s.tool);
  const activeSymbolId = useDocumentStore((s) => s.activeSymbolId);
  const options = useDocumentStore((s) => s.toolOptions);
  const selCount = useDocumentStore((s) => s.selection.length);
  const planSymbols = useDocumentStore((s) => s.doc?.customSymbols);
  const userLib = useSymbolLibrary((s) => s.library);
  const st = useDocumentStore.getState;
  const q = search.trim().toLowerCase();

  const own = useMemo(() => {
    const inPlan = planSymbols ?? [];
    const ids = new Set(inPlan.map((s) => s.id));
    const list: CustomSymbol[] = [...inPlan, ...userLib.symbols.filter((s) => !ids.has(s.id))];
    return list.filter((s) => s.name.toLowerCase().includes(q));
  }, [planSymbols, userLib.symbols, q]);

  const toggleFav = (id: string) => {
    const next = toggledFavorite(favorites, id);
    setFavorites(next);
    writeFavorites(next);
  };

  let body;
  if (library === 'moebel') {
    const items = FURNITURE.filter(
      (f) => f.name.toLowerCase().includes(q) || f.category.toLowerCase().includes(q),
    );
    body =
      items.length === 0 ? (
        <p className="xsmall muted">Kein Möbelstück gefunden.</p>
      ) : (
        <div className="ws-tiles">
          {items.map((f) => (
            <button
              key={f.id}
              type="button"
              className="ws-tile"
              title={`${f.name} (${f.category}, ${f.w / 10} × ${f.h / 10} cm)`}
              aria-pressed={tool === 'furniture' && options.furnitureId === f.id}
              onClick={() => st().setActiveFurniture(f.id)}
            >
              <EntityThumb entities={f.build().map((m, i) => ({ ...m, id: `${f.id}-${i}` }) as Entity)} />
              <span className="ws-tile-name">{f.name}</span>
            </button>
          ))}
        </div>
      );
  } else if (library === 'eigene') {
    const inLib = new Set(userLib.symbols.map((s) => s.id));
    const inPlan = new Set((planSymbols ?? []).map((s) => s.id));
    body = (
      <>
        <button
          type="button"
          className="btn btn-secondary ws-wide"
          disabled={selCount === 0}
          title={
            selCount === 0
              ? 'Zuerst die Objekte markieren, aus denen das Symbol bestehen soll'
              : 'Markierte Objekte als neues Symbol speichern'
          }
          onClick={() => st().setSymbolDialog({ mode: 'create' })}
        >
          Neues Symbol aus Auswahl …
        </button>
        {own.length === 0 ? (
          <p className="xsmall muted">
            Noch keine eigenen Symbole. Objekte zeichnen, markieren und „Neues Symbol aus Auswahl …“ wählen. ●
            = in deiner Symbolbibliothek (in allen Plänen verfügbar).
          </p>
        ) : (
          <div className="ws-tiles">
            {own.map((s) => (
              <div key={s.id} className="ws-tile-wrap">
                <button
                  type="button"
                  className="ws-tile"
                  title={`${s.name}${inLib.has(s.id) ? ' (in meiner Symbolbibliothek)' : ' (nur in diesem Plan)'}`}
                  aria-pressed={tool === 'customSymbol' && options.customSymbolId === s.id}
                  onClick={() => {
                    // A library symbol comes into the plan with its images, so the plan file stays whole.
                    if (!inPlan.has(s.id)) st().importLibrarySymbol(s, userLib.assets);
                    st().setActiveCustomSymbol(s.id);
                  }}
                >
                  {inLib.has(s.id) && <span className="ws-tile-mark">●</span>}
                  <EntityThumb entities={s.children} />
                  <span className="ws-tile-name">{s.name}</span>
                </button>
                <span className="ws-tile-actions">
                  <button
                    type="button"
                    className="ws-panel-btn"
                    aria-label={`Eigenes Symbol ${s.name} bearbeiten`}
                    title="Name und Angaben bearbeiten"
                    onClick={() => st().setSymbolDialog({ mode: 'edit', id: s.id })}
                  >
                    <Pencil size={12} />
                  </button>
                  {inPlan.has(s.id) && (
                    <button
                      type="button"
                      className="ws-panel-btn"
                      aria-label={`Eigenes Symbol ${s.name} löschen`}
                      title={
                        inLib.has(s.id)
                          ? 'Aus diesem Plan entfernen (bleibt in der Symbolbibliothek)'
                          : 'Löschen'
                      }
                      onClick={() => st().deleteCustomSymbol(s.id)}
                    >
                      <Trash2 size={12} />
                    </button>
                  )}
                </span>
              </div>
            ))}
          </div>
        )}
        {onImport && (
          <button type="button" className="btn btn-secondary ws-wide" onClick={onImport}>
            SVG-Symbole importieren …
          </button>
        )}
      </>
    );
  } else {
    const signs = signsOf(library, search, favorites);
    body =
      signs.length === 0 ? (
        <p className="xsmall muted">Kein Symbol gefunden.</p>
      ) : (
        <div className="ws-tiles">
          {signs.slice(0, limit).map((s) => {
            const fav = favorites.includes(s.id);
            return (
              <div key={s.id} className="ws-tile-wrap">
                <button
                  type="button"
                  className="ws-tile"
                  aria-label={s.name}
                  title={s.name}
                  aria-pressed={tool === 'symbol' && activeSymbolId === s.id}
                  onClick={() => st().setActiveSymbol(s.id)}
                >
                  <LazyGlyph id={s.id} />
                  <span className="ws-tile-name">{s.name}</span>
                </button>
                <button
                  type="button"
                  className={`ws-star${fav ? ' is-fav' : ''}`}
                  aria-label={fav ? `${s.name} aus Favoriten entfernen` : `${s.name} zu Favoriten`}
                  title={fav ? 'Aus Favoriten entfernen' : 'Zu Favoriten'}
                  onClick={() => toggleFav(s.id)}
                >
                  {fav ? '★' : '☆'}
                </button>
              </div>
            );
          })}
          {signs.length > limit && <MoreTiles onMore={() => setLimit((n) => n + TILE_CHUNK)} />}
        </div>
      );
  }
  return (
    <div className="ws-symbols">
      <div className="ws-symbols-head">
        <select
          className="input"
          aria-label="Symbolbibliothek wählen"
          value={library}
          onChange={(e) => setLibrary(e.target.value)}
        >
          {LIBRARIES.map((l) => (
            <option key={l.value} value={l.value}>
              {l.label}
            </option>
          ))}
        </select>
        <input
          className="input"
          placeholder="Symbol suchen…"
          aria-label="Symbol suchen"
          value={search}
          onChange={(e) => setSearch(e.target.value)}
        />
      </div>
      <div className="ws-symbols-body">{body}</div>
      <p className="xsmall muted">Vereinfachte Platzhalter – keine normgerechten ISO-7010-Zeichen.</p>
    </div>
  );
});
