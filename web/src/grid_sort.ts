// The order a header click shows the rows in (the view only: the image is
// not touched): numbers as numbers, a bit as 0 or 1, a label or a name as
// text; an entry past the end of the image last.
import type { Cell } from './core';

type Key = number | string | null;

function keyOf(cell: Cell | null): Key {
  if (cell === null) return null;
  if (typeof cell === 'boolean') return cell ? 1 : 0;
  return /^-?\d+$/.test(cell) ? Number(cell) : cell;
}

function compare(a: Key, b: Key): number {
  if (a === null || b === null) return a === b ? 0 : a === null ? 1 : -1;
  if (typeof a === 'number' && typeof b === 'number') return a - b;
  if (typeof a === 'number') return -1;
  if (typeof b === 'number') return 1;
  return a.localeCompare(b);
}

// The entries in the order of one field (`column` null: the entries' own
// order), reversed when `descending`; equal values keep the entries' order.
export function sortedEntries(rows: (Cell[] | null)[], column: number | null, descending: boolean): number[] {
  const indexes = rows.map((_, i) => i);
  if (column === null) return descending ? indexes.reverse() : indexes;
  const keys = rows.map((cells) => keyOf(cells ? cells[column] : null));
  const sign = descending ? -1 : 1;
  return indexes.sort((a, b) => {
    const byValue = compare(keys[a], keys[b]);
    // an entry past the end stays last either way
    if (keys[a] === null || keys[b] === null) return byValue || a - b;
    return sign * byValue || a - b;
  });
}
