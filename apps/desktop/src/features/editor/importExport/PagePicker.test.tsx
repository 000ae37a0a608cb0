import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { formatPageRange, parsePageRange } from './pageRange';
import { PagePickerHost, pickPages, usePagePicker } from './PagePicker';

describe('page ranges', () => {
  it.each<[string, number[] | null]>([
    ['1-3, 5', [0, 1, 2, 4]],
    ['4-', [3, 4, 5]],
    ['-2', [0, 1]],
    ['-', [0, 1, 2, 3, 4, 5]],
    ['2–3;6 1', [0, 1, 2, 5]],
    ['0', null],
    ['7', null],
    ['2-1', null],
    ['', null],
    ['a', null],
    ['1-2-3', null],
  ])('parsePageRange(%j) of 6 pages', (text, expected) => {
    expect(parsePageRange(text, 6)).toEqual(expected);
  });

  it('formats runs and single pages', () => {
    expect(formatPageRange([0, 1, 2, 4, 6, 7])).toBe('1-3, 5, 7-8');
    expect(formatPageRange([])).toBe('');
  });
});

describe('PagePickerHost', () => {
  const names = ['EG', 'OG', 'DG'];

  it('starts with all pages, follows the range field and answers the selection ascending', async () => {
    render(<PagePickerHost />);
    let answer: number[] | null | undefined;
    act(() => void pickPages('Drucken', 'Drucken', names, 1).then((a) => (answer = a)));
    const field = screen.getByLabelText('Seitenbereich') as HTMLInputElement;
    expect(field.value).toBe('1-3');
    expect(screen.getByText('3 von 3 Seiten')).toBeTruthy();
    fireEvent.change(field, { target: { value: '9' } });
    expect(screen.getByRole('alert').textContent).toBe('Ungültig – Seiten 1 bis 3, z. B. „1-3, 5“.');
    expect(screen.getByText('3 von 3 Seiten')).toBeTruthy();
    fireEvent.click(screen.getByText('Nur aktuelle Seite'));
    expect(field.value).toBe('2');
    fireEvent.click(screen.getByLabelText(/3\. DG/));
    expect(field.value).toBe('2-3');
    fireEvent.click(screen.getAllByText('Drucken').find((e) => e.tagName === 'BUTTON')!);
    await act(async () => {});
    expect(answer).toEqual([1, 2]);
    expect(usePagePicker.getState().request).toBeNull();
  });

  it('cannot confirm an empty selection and answers nothing on cancel', async () => {
    render(<PagePickerHost />);
    let answer: number[] | null | undefined;
    act(() => void pickPages('PDF exportieren', 'Weiter', names, 0).then((a) => (answer = a)));
    fireEvent.click(screen.getByText('Keine'));
    expect((screen.getByText('Weiter') as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByText('Abbrechen'));
    await act(async () => {});
    expect(answer).toBeNull();
  });
});
